// The booth window reads right to left while the booth language is Arabic and
// left to right in every other language, live as the language changes; a
// window of the host in the same process keeps its own direction.
#include "LinkSupport.h"
#include "BoothProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>

#include "booth/MacBtn.h"

using namespace linktest;

namespace {

// Every widget under root (root included) whose direction is not dir.
std::string Astray(QWidget* root, Qt::LayoutDirection dir) {
  QStringList out;
  if (root->layoutDirection() != dir) out << root->metaObject()->className() + QStringLiteral(" ") + root->objectName();
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->layoutDirection() != dir) out << w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
  return out.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

class Direction : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    WriteFile(TavroFolder() + QStringLiteral("/runtime/node/bin/node"), "#!/bin/sh\n", true);
    WriteFile(DataFolder() + QStringLiteral("/from-website"), "1\n");
    WriteFile(DataFolder() + QStringLiteral("/web/lang.json"),
              ReadFile(QStringLiteral(TAVRO_SOURCE_DIR "/wall/web/lang.json")));
    MacLangReset();
    Serve(QStringLiteral("en"));
    wall.json("/api/settings", QJsonObject {{"ok", true}});
    // The host's own window, open in the same process as the booth.
    host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("hostWindow"));
    host->show();
    MacShowBooth();
    b = MacBooth();
    ASSERT_NE(b, nullptr);
    if (In(b)._timer) In(b)._timer->stop();
    WaitFor([this] { return !In(b)._polling && wall.countOf("/api/clients") > 0; });
    Settle(100);
  }
  void TearDown() override {
    MacCloseStep();
    host.reset();
    LinkTest::TearDown();
  }
  void Serve(const QString& lang) {
    wall.json("/api/state", QJsonObject {{"venuePin", "123456"}, {"settings", QJsonObject {{"lang", lang}}}});
  }
  void Poll() {
    const int clients = wall.countOf("/api/clients");
    b->poll();
    WaitFor([&] { return !In(b)._polling && wall.countOf("/api/clients") > clients; });
    Settle(100);
  }
  // Chooses a language in the Settings page's pop-up, as the DJ does.
  void Pick(const QString& code) {
    auto* pop = qobject_cast<QComboBox*>(MacBoothController::findId(QStringLiteral("lang"), b->contentRoot()));
    ASSERT_NE(pop, nullptr);
    const int at = pop->findData(code);
    ASSERT_GE(at, 0);
    pop->setCurrentIndex(at);
    emit pop->activated(at);
    QApplication::processEvents();
  }
  // The tab buttons' left edges in window coordinates, in tab order.
  QList<int> TabEdges() {
    QList<int> xs;
    for (MacBtn* t : In(b)._tabButtons) xs << t->mapTo(MacBoothWindowWidget(), QPoint(0, 0)).x();
    return xs;
  }
  static bool Rising(const QList<int>& xs) { return std::is_sorted(xs.begin(), xs.end()) && xs.first() < xs.last(); }
  static bool Falling(const QList<int>& xs) { return std::is_sorted(xs.rbegin(), xs.rend()) && xs.first() > xs.last(); }

  std::unique_ptr<QWidget> host;
  MacBoothController* b = nullptr;
};

TEST_F(Direction, ArabicTurnsTheWholeBoothWindowAndEveryOtherLanguageTurnsItBack) {
  QWidget* window = MacBoothWindowWidget();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Astray(window, Qt::LeftToRight), "");
  EXPECT_TRUE(Rising(TabEdges()));

  Pick(QStringLiteral("ar"));
  EXPECT_EQ(MacAppliedLang(), QStringLiteral("ar"));
  EXPECT_EQ(Astray(window, Qt::RightToLeft), "");
  // Laid out again right to left: the first tab is the rightmost one.
  QApplication::processEvents();
  EXPECT_TRUE(Falling(TabEdges()));
  // A row menu opened now reads right to left too.
  MacTable* msg = nullptr;
  for (MacTable* t : In(b)._lists->tables())
    if (t->name() == QLatin1String("msg")) msg = t;
  ASSERT_NE(msg, nullptr);
  ASSERT_NE(msg->menu(), nullptr);
  In(b)._lists->prepareMenu(msg->menu());
  EXPECT_EQ(msg->menu()->layoutDirection(), Qt::RightToLeft);
  // The host's window and the process keep theirs: the booth runs inside the host here.
  EXPECT_EQ(host->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

  // Each other language turns it back, here from the wall's setting at a poll.
  for (const char* code : {"cy", "fr", "es", "de", "it", "pl", "pt", "ro", "en"}) {
    Pick(QStringLiteral("ar"));
    ASSERT_EQ(window->layoutDirection(), Qt::RightToLeft);
    Serve(QString::fromLatin1(code));
    Poll();
    EXPECT_EQ(MacAppliedLang(), QString::fromLatin1(code));
    EXPECT_EQ(Astray(window, Qt::LeftToRight), "") << code;
  }
  QApplication::processEvents();
  EXPECT_TRUE(Rising(TabEdges()));
  In(b)._lists->prepareMenu(msg->menu());
  EXPECT_EQ(msg->menu()->layoutDirection(), Qt::LeftToRight);

  // And Arabic from the wall's setting turns it again.
  Serve(QStringLiteral("ar"));
  Poll();
  EXPECT_EQ(Astray(window, Qt::RightToLeft), "");
  EXPECT_EQ(host->layoutDirection(), Qt::LeftToRight);
}
