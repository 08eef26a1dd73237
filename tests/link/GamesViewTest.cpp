// Every pane of the quiz, place, bingo and music bingo booths shown in the
// real window in English and Arabic: nothing reaches past the pane's edges.
// With TAVRO_SHOT_DIR set, each pane is saved there as a picture to look at.
#include "GamesSupport.h"
#include "BoothProbe.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QUrl>

using namespace linktest;

namespace {

// Visible widgets of a pane reaching past its left or right edge, as "name (class)".
QStringList Overflowing(QWidget* pane) {
  QStringList out;
  const int right = pane->width() + 2;
  for (QWidget* w : pane->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(pane) || w->width() < 2) continue;
    const QRect r(w->mapTo(pane, QPoint(0, 0)), w->size());
    if (r.right() > right || r.left() < -2)
      out << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
  }
  return out;
}

}  // namespace

class GamesView : public GamesTest {};

TEST_F(GamesView, EveryPaneFitsInEnglishAndArabic) {
  ShippedPhrases();
  Build();
  QWidget* window = booth->contentRoot();
  window->resize(1020, 760);
  window->show();
  booth->showPage(QStringLiteral("games"));
  // Panes with something in them: photos built, a quiz list, players.
  QJsonArray places;
  for (int i = 0; i < 3; ++i) {
    const QString file = DataFolder() + QStringLiteral("/uploads/view-%1.png").arg(i);
    WriteFile(file, PngBytes(320, 200));
    places.append(QJsonObject {{"photo", QUrl::fromLocalFile(file).toString()}, {"credit", "Ann · CC BY-SA 4.0"}});
  }
  QJsonArray questions;
  for (int i = 0; i < 3; ++i)
    questions.append(QJsonObject {{"question", QStringLiteral("Question %1?").arg(i + 1)}, {"correct", "Answer"}});
  State({{"game", QJsonObject {{"placeBuild", QJsonObject {{"status", "ready"}, {"places", places}}},
                               {"roster", QJsonArray {QJsonObject {{"voter", "v1"}, {"name", "Ann"}}}}}},
         {"quizOwn",
          QJsonObject {{"status", "ready"},
                       {"rounds", QJsonArray {QJsonObject {{"subject", "Music"}, {"questions", questions}}}}}}});
  const QByteArray dir = qgetenv("TAVRO_SHOT_DIR");
  for (const char* lang : {"en", "ar"}) {
    booth->applyLanguage(QString::fromLatin1(lang));
    for (const char* kind : {"quiz", "place", "bingo", "musicbingo"}) {
      ASSERT_TRUE(Tap(QString::fromLatin1(kind)));
      for (const QString& pane : In(booth)._gamesTab->panesForKind(QString::fromLatin1(kind))) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(lang, kind, pane).toStdString());
        // The pane's own selector ("live" also names a page tab).
        auto* tab = qobject_cast<QAbstractButton*>(MacBoothController::findId(pane, Find("game-pane-host")));
        ASSERT_NE(tab, nullptr);
        tab->click();
        if (pane == QLatin1String("build") && QString::fromLatin1(kind) == QLatin1String("quiz")) {
          ASSERT_TRUE(Tap("quiz-step-1"));
        }
        Settle(30);
        QWidget* shown = In(booth)._gamesTab->paneView(QStringLiteral("%1.%2").arg(kind, pane));
        if (!shown) continue;  // a pane this booth does not build yet
        ASSERT_TRUE(shown->isVisible());
        auto* scroll = qobject_cast<QScrollArea*>(shown);
        EXPECT_EQ(Overflowing(scroll ? scroll->widget() : shown), QStringList());
        if (!dir.isEmpty())
          window->grab().save(QStringLiteral("%1/%2-%3-%4.png").arg(QString::fromUtf8(dir), lang, kind, pane));
      }
    }
  }
}
