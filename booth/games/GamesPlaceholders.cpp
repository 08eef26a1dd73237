// Placeholders of the quiz, bingo, music bingo and place booths' operations
// that the rest of the Games tab calls, in the small form the tab needs until
// those booths are built: their panes are absent, so every control they own
// reads as its fallback. Each is an ordinary definition: the commit that adds
// a real one deletes its placeholder here, so a leftover is a duplicate-symbol
// error at link time, never a silent stub.
#include "booth/MacBoothController.h"

#include <QJsonArray>
#include <algorithm>

void MacBoothController::buildQuizPanes() {}
void MacBoothController::buildBingoPanes() {}
void MacBoothController::buildMusicPanes() {}
void MacBoothController::syncMusicBooth() {}
void MacBoothController::paintQuizFromState() {}
void MacBoothController::showPlaceBuild(const QJsonObject&, bool) {}
void MacBoothController::refreshBingoLive() {}
void MacBoothController::applyQuizBuild() {}
void MacBoothController::applyQuizChrome() {}
void MacBoothController::layoutBingo() {}
void MacBoothController::loadPlaceToken() {}
void MacBoothController::renameQuizTeam(const QString&, const QString&) {}
void MacBoothController::stopQuizPreview() {}
void MacBoothController::previewQuizSong(const QString&, int) {}
int MacBoothController::quizCueSeconds() const { return 0; }
bool MacBoothController::bingoAct(const QString&) { return false; }
bool MacBoothController::quizSelection(int*, int*, QString*, QString*) const { return false; }

void MacBoothController::placeMode(QWidget*) {
  const bool teams = popValue(QStringLiteral("placeMode"), QStringLiteral("singles")) == QLatin1String("teams");
  if (_placeTeamSize) _placeTeamSize->setHidden(!teams);
  if (_placeTeamMin) _placeTeamMin->setHidden(!teams);
}

// The round plan with every round at its fallback subject (Mixed, any difficulty).
QJsonObject MacBoothController::quizPlan() const {
  const int rounds = std::clamp(slide(QStringLiteral("quizRounds"), 1), 1, 10);
  const int n = slide(QStringLiteral("quizAmt"), 10);
  const int amount = std::clamp(5 * ((n + 2) / 5), 5, 20);
  QString sig = QStringLiteral("own|%1|").arg(amount);
  QJsonArray plan;
  for (int i = 0; i < rounds; ++i) {
    if (i) sig += QLatin1Char(',');
    sig += QStringLiteral("0:");
    plan.append(QJsonObject {{"category", 0}, {"difficulty", ""}, {"subject", "Mixed"}});
  }
  return {{"source", "own"},  {"rounds", rounds}, {"roundPlan", plan}, {"category", 0},
          {"difficulty", ""}, {"amount", amount}, {"sig", sig}};
}
