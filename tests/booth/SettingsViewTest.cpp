// The Settings and Info tabs as the DJ sees them in the real window: every
// page and sub-page fits the booth window in English and Arabic (and, with
// TAVRO_SHOT_DIR set, is saved there as a PNG to look at), the booth zoom
// scales the whole window, the printed join card holds a QR that decodes to
// the join address, and the page switching rules.
#include "BoothReach.h"
#include "BoothProbe.h"
#include "BoothTestSupport.h"
#include "booth/MacBtn.h"
#include "booth/settings/InfoView.h"
#include "booth/settings/SettingsConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace boothtest;

namespace {

// Clicks the button of that identifier, looked for in the Settings tab first
// (its sub-page buttons share names with the main tabs).
void Click(MacBoothController& b, const char* ident) {
  const QString id = QString::fromLatin1(ident);
  QWidget* found = MacBoothController::findId(id, In(b)._pages.value(QStringLiteral("settings")));
  if (!found) found = MacBoothController::findId(id, b.contentRoot());
  auto* button = qobject_cast<QAbstractButton*>(found);
  ASSERT_NE(button, nullptr) << ident;
  const QString why = boothreach::WhyNot(b, button, id);
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  button->click();
}

// A control of the Settings tab by its identifier.
template <class W>
W* Named(MacBoothController& b, const char* ident) {
  return qobject_cast<W*>(
      MacBoothController::findId(QString::fromLatin1(ident), In(b)._pages.value(QStringLiteral("settings"))));
}

// Visible widgets of a page reaching past its right edge (a control the DJ
// cannot see), as "name (class)" lines.
QStringList Overflowing(QWidget* page) {
  QStringList out;
  const int right = page->width() + 2;
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->width() < 2) continue;
    const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
    if (r.right() > right || r.left() < -2)
      out << QStringLiteral("%1 (%2) %3..%4")
                 .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                 .arg(r.left())
                 .arg(r.right());
  }
  return out;
}

// What the DJ cannot read whole on a page: a shown button or label that
// reaches past its shown parent (cut off), a label shorter than its text
// needs, and shown siblings that overlap; as "name (class): why" lines.
QStringList CutOff(QWidget* page) {
  QStringList out;
  auto name = [](QWidget* w) {
    const QLabel* l = qobject_cast<QLabel*>(w);
    return QStringLiteral("%1 (%2)").arg(l ? QStringLiteral("\"%1\"").arg(l->text().left(40)) : w->objectName(),
                                         QString::fromLatin1(w->metaObject()->className()));
  };
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || w->isWindow()) continue;
    auto* label = qobject_cast<QLabel*>(w);
    if (!qobject_cast<QAbstractButton*>(w) && !label) continue;
    QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
      out << name(w) + QStringLiteral(": %1x%2 at %3,%4 outside its parent %5x%6")
                           .arg(w->width())
                           .arg(w->height())
                           .arg(w->x())
                           .arg(w->y())
                           .arg(parent->width())
                           .arg(parent->height());
    if (label && !label->text().isEmpty() && label->objectName() != QLatin1String("dyn")) {
      // The height the text takes at the label's width, in the font it draws with.
      const QFontMetrics metrics(label->font());
      const int needed = label->wordWrap() ? metrics
                                                 .boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                                                               Qt::TextWordWrap, label->text())
                                                 .height()
                                           : metrics.height();
      if (label->contentsRect().height() + 1 < needed)
        out << name(w) + QStringLiteral(": %1 high, its text needs %2").arg(label->height()).arg(needed);
    }
    if (!parent->layout()) continue;
    for (QObject* o : parent->children()) {
      auto* other = qobject_cast<QWidget*>(o);
      if (!other || other == w || !other->isVisibleTo(page) || other->isWindow()) continue;
      if (w->geometry().intersects(other->geometry()) && w < other)
        out << name(w) + QStringLiteral(": overlaps ") + name(other);
    }
  }
  return out;
}

}  // namespace

class SettingsView : public BoothTest {
 protected:
  std::unique_ptr<MacBoothController> Ready() {
    InstallRuntime(true, true);
    InstallLangJson();
    for (const QFileInfo& f : QDir(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/info")).entryInfoList({"*.txt"}))
      WriteFile(DataFolder() + QStringLiteral("/web/info/") + f.fileName(), ReadFile(f.filePath()));
    auto b = std::make_unique<MacBoothController>();
    b->build();
    QWidget* window = b->contentRoot();
    window->resize(1020, 760);
    window->show();
    return b;
  }
  void Shot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("TAVRO_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
};

TEST_F(SettingsView, EveryPageFitsTheWindowInEnglishAndArabic) {
  auto b = Ready();
  struct View {
    const char* name;
    const char* page;
    const char* set;  // settings page, or nothing
    const char* sub;  // sub-page button, or nothing
  };
  const View views[] = {
      {"display", "settings", "display", nullptr},       {"guests-perm", "settings", "guests", "perm"},
      {"guests-tips", "settings", "guests", "tips"},     {"guests-album", "settings", "guests", "album"},
      {"brand", "settings", "brand", nullptr},           {"blocked", "settings", "blocked", nullptr},
      {"connection-ip", "settings", "connection", "ip"}, {"connection-live", "settings", "connection", "live"},
      {"update", "settings", "update", nullptr},         {"info", "info", nullptr, nullptr}};
  for (const char* lang : {"en", "ar"}) {
    b->applyLanguage(QString::fromLatin1(lang));
    for (const View& v : views) {
      SCOPED_TRACE(std::string(lang) + " " + v.name);
      b->showPage(QString::fromLatin1(v.page));
      if (v.set) b->settingsTab().showSet(QString::fromLatin1(v.set));
      if (v.sub) Click(*b, v.sub);
      QApplication::processEvents();
      QWidget* page = In(b)._pages.value(QString::fromLatin1(v.page));
      ASSERT_NE(page, nullptr);
      EXPECT_TRUE(page->isVisible());
      EXPECT_EQ(Overflowing(b->contentRoot()), QStringList());
      Shot(b->contentRoot(), QStringLiteral("%1-%2").arg(QString::fromLatin1(lang), QString::fromLatin1(v.name)));
    }
  }
}

// At the largest booth text size (150 %) every row of the game kinds, the
// game's buttons, the Vote page and the Guests page shows whole, in English,
// Arabic and French.
TEST_F(SettingsView, AtTheLargestTextSizeEveryRowShowsWhole) {
  MacDefaults()->setValue("tavro.boothZoom", 150);
  auto b = Ready();
  QList<MacBtn*> kinds = In(b)._gamesTab->kindButtons();
  for (const char* lang : {"en", "ar", "fr"}) {
    b->applyLanguage(QString::fromLatin1(lang));
    auto look = [&](const QString& what, const char* page) {
      SCOPED_TRACE(std::string(lang) + " " + what.toStdString());
      // Laid out and painted as the DJ sees it (a paint settles late layouts).
      QApplication::processEvents();
      b->contentRoot()->grab();
      QApplication::processEvents();
      EXPECT_EQ(CutOff(In(b)._pages.value(QString::fromLatin1(page))).join(QLatin1Char('\n')).toStdString(), "");
      Shot(b->contentRoot(), QStringLiteral("150-%1-%2").arg(QString::fromLatin1(lang), what));
    };
    Click(*b, "games");
    for (MacBtn* kind : kinds) {
      ASSERT_TRUE(boothreach::ClickShown(*b, kind)) << kind->objectName().toStdString();
      look(kind->objectName(), "games");
      for (MacBtn* pane : In(b)._gamesTab->paneButtons()) {
        if (!boothreach::ClickShown(*b, pane)) continue;
        look(kind->objectName() + QLatin1Char('-') + pane->objectName(), "games");
      }
    }
    Click(*b, "vote");
    look(QStringLiteral("vote"), "vote");
    b->showPage(QStringLiteral("settings"));
    for (const char* set : {"display", "guests", "brand", "blocked", "connection", "update"}) {
      Click(*b, set);
      look(QString::fromLatin1(set), "settings");
    }
  }
}

TEST_F(SettingsView, ShowingPagesFollowsTheStripAndSetUpMode) {
  auto b = Ready();
  b->showPage(QStringLiteral("settings"));
  b->settingsTab().showSet(QStringLiteral("tips"));
  EXPECT_EQ(b->settingsTab().shownPage(), QStringLiteral("display"));
  Click(*b, "blocked");
  EXPECT_EQ(b->settingsTab().shownPage(), QStringLiteral("blocked"));
  EXPECT_TRUE(b->settingsTab().page("blocked")->isVisible());
  EXPECT_FALSE(b->settingsTab().page("display")->isVisible());
  for (MacBtn* t : b->settingsTab().strip()) EXPECT_EQ(t->on(), t->objectName() == QLatin1String("blocked"));

  // The Guests page's sub-page buttons show one sub-page at a time.
  Click(*b, "guests");
  Click(*b, "tips");
  Click(*b, "perm");
  QWidget* settings = In(b)._pages.value(QStringLiteral("settings"));
  EXPECT_TRUE(MacBoothController::findId(QStringLiteral("rules"), settings)->isVisible());
  EXPECT_FALSE(MacBoothController::findId(QStringLiteral("tip1"), settings)->isVisible());
  b->settingsTab().setSetup(true);
  b->settingsTab().showSet(QStringLiteral("display"));
  EXPECT_EQ(b->settingsTab().shownPage(), QStringLiteral("update"));
}

// The zoom scales fonts and metrics of the whole window: a booth button,
// a label's font, the tab strip and the window's own minimum width.
TEST_F(SettingsView, BoothZoomScalesTheWholeWindow) {
  struct Size {
    int button, font, strip, minWidth;
  };
  auto measure = [](MacBoothController& b) {
    auto* tab = qobject_cast<MacBtn*>(MacBoothController::findId(QStringLiteral("messages"), b.contentRoot()));
    QApplication::processEvents();
    return Size {tab->height(), In(b)._status->font().pixelSize(), In(b)._tabStrip->sizeHint().height(),
                 b.contentRoot()->minimumSizeHint().width()};
  };
  auto b = Ready();
  const Size base = measure(*b);
  EXPECT_EQ(base.button, 24);
  EXPECT_EQ(base.font, 13);
  for (const auto& [item, zoom, scale] :
       {std::tuple {1, 125, 1.25}, std::tuple {2, 150, 1.5}, std::tuple {0, 100, 1.0}}) {
    SCOPED_TRACE(zoom);
    b->showPage(QStringLiteral("settings"));
    b->settingsTab().showSet(QStringLiteral("display"));
    auto* pop = qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("modZoom"), b->contentRoot()));
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(pop->isVisible());
    pop->setCurrentIndex(item);
    emit pop->activated(item);
    EXPECT_EQ(In(b)._boothZoom, zoom);
    EXPECT_EQ(MacDefaults()->value("tavro.boothZoom").toInt(), zoom);
    const Size now = measure(*b);
    EXPECT_EQ(now.button, qRound(24 * scale));
    EXPECT_EQ(now.font, qRound(13 * scale));
    EXPECT_NEAR(now.strip, base.strip * scale, 3);
    EXPECT_NEAR(now.minWidth, base.minWidth * scale, base.minWidth * 0.06);
    Shot(b->contentRoot(), QStringLiteral("zoom-%1").arg(zoom));
  }
  // A stored zoom is in force at the next start; one the pop-up does not offer is not.
  MacDefaults()->setValue("tavro.boothZoom", 150);
  auto large = Ready();
  EXPECT_EQ(qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("modZoom"), large->contentRoot()))
                ->currentIndex(),
            2);
  EXPECT_EQ(measure(*large).button, 36);
  large.reset();
  MacDefaults()->setValue("tavro.boothZoom", 175);
  EXPECT_EQ(In(Ready())._boothZoom, 100);
}

TEST_F(SettingsView, ThePrintedJoinCardHoldsTheJoinAddress) {
  auto b = Ready();
  b->showPage("settings");
  b->settingsTab().showSet("connection");
  // No join link yet: nothing is drawn.
  Click(*b, "printQr");
  EXPECT_EQ(Named<QLabel>(*b, "netNow")->text(),
            QStringLiteral("Turn the wall on. The TV shows the QR once the join link is ready."));
  EXPECT_EQ(b->settingsTab().pane<MacConnectionPage>()->printWindow(), nullptr);

  const QString address = QStringLiteral("http://192.168.1.20:8787/?v=7");
  Named<QLabel>(*b, "joinLine")->setText(QStringLiteral("Join link: ") + address);
  Click(*b, "printQr");
  QWidget* first = b->settingsTab().pane<MacConnectionPage>()->printWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Join QR"));
  // A second card for another address: each Print button prints its own window.
  Named<QLabel>(*b, "joinLine")->setText(QStringLiteral("Join link: http://10.0.0.9:9000/"));
  Click(*b, "printQr");
  ASSERT_NE(b->settingsTab().pane<MacConnectionPage>()->printWindow(), first);

  QTemporaryDir dir;
  b->settingsTab().seams().printToPdf = dir.filePath("card.pdf");
  auto* print = qobject_cast<QAbstractButton*>(MacBoothController::findId("printQrSheet", first));
  ASSERT_NE(print, nullptr);
  print->click();
  ASSERT_TRUE(QFileInfo(b->settingsTab().seams().printToPdf).size() > 0);
  QProcess raster;
  raster.start("pdftoppm", {"-r", "150", "-png", "-singlefile", b->settingsTab().seams().printToPdf, dir.filePath("card")});
  // The card is printed as one 1200 dpi picture of about 100 megapixels: reading it back takes
  // some 20 s on an idle machine, so a loaded one gets up to 100 s.
  ASSERT_TRUE(raster.waitForFinished(100000));
  ASSERT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().toStdString();
  QProcess scan;
  scan.start("zbarimg", {"--raw", "-q", dir.filePath("card.png")});
  ASSERT_TRUE(scan.waitForFinished(100000));
  EXPECT_EQ(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), address);
}
