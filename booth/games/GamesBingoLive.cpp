/*
 * Turns the latest game state into what the booth shows during a bingo game: the last-number line,
 * the board, the player list, the call and claim buttons, the ticket sale and the wait for an
 * event's next game. syncState stores the state, then refreshBingoLive works everything out again
 * from its "game" object. A widget that does not exist is skipped, except the live label, without
 * which the whole refresh stops. The event help line is shared with layoutEvent, so it is taken
 * over only under narrow conditions.
 */
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesBingoBoard.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/BoothVoice.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// Sizes sold in strips. 15 is a valid game size too, so the test for a usable size has to add it
// separately.
bool StripBalls(int balls) { return balls == 30 || balls == 75 || balls == 90; }

}  // namespace

void MacBingoPane::syncState(const QJsonObject& state) {
  _state = state;
  refreshBingoLive();
}

void MacBingoPane::refreshBingoLive() {
  QLabel* liveLabel = _live;
  if (!liveLabel) return;
  const QJsonObject game = MacObj(_state, "game");
  const bool bingo = MacText(game, "kind") == QLatin1String("bingo");
  // The state's own gameActive flag is not enough: with another kind of game running, this stays
  // false.
  const bool live = bingo && (MacFlag(game, "active") || MacFlag(_state, "gameActive"));
  // Clamped before narrowing to int, so an oversized number becomes 1000 instead of wrapping. Zero
  // and -1 both count as no call yet.
  const int last = static_cast<int>(std::clamp<qint64>(MacWhole(game.value(QStringLiteral("lastCall"))), -1, 1000));
  const qint64 serverBalls = MacWhole(game.value(QStringLiteral("balls")));
  // The game's own size is used when it is one of the four known ones; with 0, for instance, the
  // size picked in the booth stands in.
  const int balls = StripBalls(static_cast<int>(serverBalls)) || serverBalls == 15 ? static_cast<int>(serverBalls)
                                                                                   : MacBingoBoard::countOf(_ballsPick);
  // A set counts a repeated number once: 5, 5, 12 out of 90 gives 2 called and 88 left.
  QSet<int> called;
  for (const QJsonValue& v : MacArr(game, "called"))
    called.insert(static_cast<int>(std::clamp<qint64>(MacWhole(v), -1, 1000)));
  const int n = called.size();
  const int left = balls - n;
  const QString phase = MacText(game, "phase");
  const QString lang = MacAppliedLang();
  if (live && last > 0 && left <= 0 && phase == QLatin1String("play")) {
    MacSetCaption(liveLabel, QStringLiteral("All numbers are called. Press call."));
  } else if (!(live && last > 0)) {
    MacSetCaption(liveLabel, QStringLiteral("No number yet."));
  } else {
    // Outside the play phase a full board also lands here, and the count left is held at 0.
    const int shownLeft = std::max(left, 0);
    MacSetLabel(
        liveLabel,
        QStringLiteral("%1  %2    %3 %4    %5 %6")
            .arg(MacPhrase(lang, QStringLiteral("Last number")))
            .arg(last)
            .arg(n)
            .arg(MacPhrase(lang, n == 1 ? QStringLiteral("number called") : QStringLiteral("numbers called")))
            .arg(shownLeft)
            .arg(MacPhrase(lang, shownLeft == 1 ? QStringLiteral("number left") : QStringLiteral("numbers left"))));
    // The text was joined from phrases already translated, so no single English key fits it. An
    // invalid QVariant removes the property.
    liveLabel->setProperty("macEng", QVariant());
  }
  // Each setter runs only when its value differs. For a game that is not bingo the board is given
  // no last number and no called ones.
  if (MacBingoBoard* board = _board) {
    if (board->balls() != balls) board->setBalls(balls);
    if (board->last() != (bingo ? last : 0)) board->setLast(bingo ? last : 0);
    if (board->called() != (bingo ? called : QSet<int>())) board->setCalled(bingo ? called : QSet<int>());
  }
  // The list is left alone while it has keyboard focus, so it does not change under someone using
  // it; a later refresh catches up.
  if (_people && !_people->hasFocus()) {
    QStringList lines;
    for (const QJsonValue& v : MacArr(game, "roster")) {
      if (!v.isObject()) continue;
      const qint64 tickets = MacWhole(v.toObject().value(QStringLiteral("tickets")));
      lines << QStringLiteral("%1    %2 %3")
                   .arg(MacText(v.toObject(), "name"))
                   .arg(tickets)
                   .arg(MacPhrase(lang, tickets == 1 ? QStringLiteral("ticket") : QStringLiteral("tickets")));
    }
    MacSetViewText(
        _people, lines.isEmpty() ? MacPhrase(lang, QStringLiteral("No players yet.")) : lines.join(QLatin1Char('\n')));
  }
  const bool paperMode = live && (MacOnValue(game.value(QStringLiteral("physicalTickets"))) ||
                                  MacOnValue(game.value(QStringLiteral("manualCall"))) ||
                                  MacOnValue(game.value(QStringLiteral("mixedTickets"))));
  const int claims = static_cast<int>(MacArr(game, "claimsWaiting").size());
  const QString stage = MacText(game, "openStage");
  if (_liveCall) {
    // Any open stage other than "twoline" or "house" is called as one line.
    const QString title = stage == QLatin1String("twoline") ? QStringLiteral("Call 2 lines")
                          : stage == QLatin1String("house") ? QStringLiteral("Call full house")
                          : !stage.isEmpty()                ? QStringLiteral("Call 1 line")
                                                            : QStringLiteral("No prize open");
    // The title is compared by its English key because the text on the button may be translated.
    if (MacEnglishKey(_liveCall, "macEng") != title) MacSetTitle(_liveCall, title);
    _liveCall->setHidden(claims > 0 || !paperMode);
    // A waiting claim, a win hold or a closed prize each block the call. While claims wait, this
    // button gives way to the two claim buttons below.
    _liveCall->setEnabled(paperMode && phase == QLatin1String("play") && !stage.isEmpty() && claims == 0 &&
                          !MacOnValue(game.value(QStringLiteral("winHold"))));
  }
  if (_liveNext) {
    _liveNext->setHidden(!live);
    const QString title = MacOnValue(game.value(QStringLiteral("callReady"))) ? QStringLiteral("Call next number")
                                                                              : QStringLiteral("Please wait...");
    if (MacEnglishKey(_liveNext, "macEng") != title) MacSetTitle(_liveNext, title);
  }
  for (MacBtn* b : {_liveOk, _liveBad})
    if (b) {
      b->setHidden(!paperMode || claims == 0);
      b->setEnabled(claims > 0);
    }
  const QJsonObject sale = MacObj(game, "ticketSale");
  const bool open = MacOnValue(sale.value(QStringLiteral("open")));
  const bool pass = MacOnValue(sale.value(QStringLiteral("eventPass")));
  if (QWidget* w = _bits.value(QStringLiteral("sale"))) w->setHidden(!open);
  // Strips are not sold one by one when a single code covers the event, nor for 15 numbers.
  if (QWidget* w = _bits.value(QStringLiteral("saleStrip"))) w->setHidden(!open || pass || !StripBalls(balls));
  if (auto* code = qobject_cast<QLabel*>(_bits.value(QStringLiteral("saleCode")))) {
    const QString latest = MacText(sale, "latest");
    // The newest ticket comes first; the hints show only until there is one.
    MacSetLabel(code, !latest.isEmpty() ? QStringLiteral("%1  %2").arg(MacPhrase(lang, "Latest ticket"), latest)
                      : pass ? MacPhrase(lang, QStringLiteral("Generate Game Pack Code is the one code for the whole "
                                                              "event. They type it once."))
                             : MacPhrase(lang, QStringLiteral("Generate ticket is 1.")));
  }
  const bool wait = MacOnValue(game.value(QStringLiteral("eventWait")));
  for (const char* name : {"eventNext", "liveNextGame"})
    if (QWidget* w = _bits.value(QString::fromLatin1(name))) w->setHidden(!wait);
  const QString next = MacText(game, "eventNext");
  auto* help = qobject_cast<QLabel*>(_bits.value(QStringLiteral("eventHelp")));
  // Only the Games tab with Event on gives up its help text, so the help for the other tabs is not
  // overwritten.
  if (wait && !next.isEmpty() && help && _eventPane == 0 && kept(QStringLiteral("event"))) {
    MacSetLabel(help, MacPhrase(lang, QStringLiteral("Next game is %1. Press Start next game.")).arg(next));
    help->setProperty("macEng", QVariant());
  }
}
