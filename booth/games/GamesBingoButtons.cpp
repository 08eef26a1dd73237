// The bingo buttons (ball count, voice, the live pane's calls and claims,
// kick, print and ticket sale; the event and pack buttons in their own files)
// and bingo's keys of the start body.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesBingoBoard.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesTickets.h"
#include "booth/pane/BoothVoice.h"

#include <QJsonArray>
#include <algorithm>

namespace {

bool EventFlag(const QJsonObject& o, const char* key) {
  // A flag may be stored as a boolean or as a number, so both are read: true and 1 give true, 0
  // gives false. A missing key, a string or null counts as false.
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isBool() ? v.toBool() : v.isDouble() ? v.toDouble() != 0 : false;
}

}  // namespace

void MacBingoPane::tap(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  // A button bingo has no step of its own for is its own game action.
  if (!bingoAct(ident) && !ident.isEmpty()) postAction({{"action", ident}}, QStringLiteral("Sent."));
}

bool MacBingoPane::bingoAct(const QString& ident) {
  // Reads the number behind a prefix, so "ball-75" gives 75.
  auto numberAfter = [&ident](const char* prefix) { return MacLeadingInt(ident.mid(int(strlen(prefix)))); };
  if (ident.startsWith(QLatin1String("ball-"))) {
    const int n = numberAfter("ball-");
    // An identifier with another number leaves the count as it was, but is still handled as a
    // bingo button, so tap does not post it.
    if (n == 15 || n == 30 || n == 75 || n == 90) _ballsPick = n;
    layoutBingo();
    return true;
  }
  if (ident.startsWith(QLatin1String("voice-"))) {
    // The rest of the identifier is taken unchecked: "voice-slang" gives "slang". The layout then
    // copies it to the hidden pop-up and marks the button.
    _callMode = ident.mid(6);
    layoutBingo();
    return true;
  }
  // The event and pack buttons get their turn before the live ones. Each of the two answers true
  // when the button was its own, which ends the search.
  if (eventAct(ident) || packAct(ident)) return true;
  // The live pane's call and claim buttons do what the tab's Next, Confirm
  // claim and False claim do.
  if (ident == QLatin1String("bingo-next")) {
    emit wantsShared(QStringLiteral("game-next"));
    return true;
  }
  if (ident == QLatin1String("bingo-verified")) {
    emit wantsShared(QStringLiteral("claim-ok"));
    return true;
  }
  if (ident == QLatin1String("bingo-false")) {
    emit wantsShared(QStringLiteral("claim-bad"));
    return true;
  }
  if (ident == QLatin1String("bingo-kick")) {
    const QString name = fieldText(QStringLiteral("bingoVoter"));
    if (name.isEmpty())
      voice().say(QStringLiteral("Type a player's name."));
    else
      postAction({{"action", ident}, {"voter", name}, {"name", name}}, QStringLiteral("Kicked."));
    return true;
  }
  if (ident == QLatin1String("bingo-tickets-pdf")) {
    // A number below 1 is raised to 1, so the request asks for at least one ticket.
    const int count = std::max(MacLeadingInt(fieldText(QStringLiteral("bingoPrint"))), 1);
    // The waiting text goes up before the request, since the outcome is not known until
    // openTicketsReply gets the reply.
    voice().say(QStringLiteral("Printing tickets…"));
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"),
        QJsonObject {{"action", ident}, {"count", count}, {"balls", MacBingoBoard::countOf(_ballsPick)}},
        [this](const std::optional<QJsonObject>& reply) { openTicketsReply(reply); });
    return true;
  }
  if (ident == QLatin1String("sell-ticket") || ident == QLatin1String("sell-strip")) {
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), QJsonObject {{"action", ident}},
        [this](const std::optional<QJsonObject>& reply) {
          // A reply that yields a sold-ticket line is shown as that line. An empty line means
          // there is none, and the reply then takes the common path, which can show an error.
          const QString sold = MacSoldTicketLine(reply);
          if (!sold.isEmpty()) return voice().show(sold);
          showReply(reply, QStringLiteral("Sent."));
        });
    return true;
  }
  return false;
}

void MacBingoPane::openTicketsReply(const std::optional<QJsonObject>& reply) {
  // Three cases stop here: no reply at all, a reply with an error text, and one whose ok is not
  // true. Only after that is the file name used.
  if (!reply || !MacStr(reply->value(QStringLiteral("error"))).isEmpty() ||
      !reply->value(QStringLiteral("ok")).toBool())
    return showReply(reply, QStringLiteral("Printing tickets…"));
  if (!MacOpenTicketsPdf(MacStr(reply->value(QStringLiteral("file")))))
    return voice().say(QStringLiteral("That tickets file is not a PDF in the wall's folder."));
  const qint64 count = MacWhole(reply->value(QStringLiteral("count")));
  // A missing or zero count still means the file was opened, so the message leaves the number out.
  if (count > 0)
    voice().say(QStringLiteral("Printed %1 tickets."), {QString::number(count)});
  else
    voice().say(QStringLiteral("Printed the tickets."));
}

// ----- The start body ---------------------------------------------------------------------------

void MacBingoPane::addToStart(QJsonObject& body, const QString& kind) const {
  // Bingo's controls give these keys for every kind but music bingo, whose
  // own tickets give the keys of its tickets (written before this pane's).
  const bool bingo = kind == QLatin1String("bingo");
  const bool music = kind == QLatin1String("musicbingo");
  auto field = [this](const char* key) { return fieldText(QString::fromLatin1(key)); };
  auto flag = [this](const char* key) { return kept(QString::fromLatin1(key)); };
  auto sl = [this](const char* key, int fallback) { return slide(QString::fromLatin1(key), fallback); };

  // The event game being started.
  const bool eventOn = bingo && flag("event") && !_eventRounds.isEmpty();
  QJsonObject ev;
  bool eventContinue = false;
  int eventIndex = 0;
  if (eventOn) {
    const QJsonObject game = MacObj(_state, "game");
    if (MacFlag(game, "eventWait")) {
      // A waiting event moves on by one: eventIndex 0 starts game 1, counted from 0. A negative
      // index becomes -1 and so starts game 0. With three games, index 2 stays at 2, the last one.
      // Without eventWait the event starts at its first game.
      int i = MacLeadingInt(MacText(game, "eventIndex"));
      if (i < 0) i = -1;
      eventIndex = std::min(i + 1, static_cast<int>(_eventRounds.size()) - 1);
      eventContinue = true;
    }
    // The list is not empty when eventOn is true, and the index was held below its size, so this
    // element exists.
    ev = _eventRounds.at(eventIndex).toObject();
  }
  // In an event the game's own value is used even when it is empty; the pane's field does not fill
  // the gap. A blank event prize therefore stays blank.
  auto evText = [&](const char* key, const QString& control) { return eventOn ? MacText(ev, key) : control; };
  // Here the key is swapped, not the source: the event's night-wide flags are kept beside the
  // ordinary ones under other names.
  auto evFlag = [&](const char* own, const char* evKey) { return flag(eventOn ? evKey : own); };

  // In an event either flag is enough, the one on the Tickets pane or the event's own. Outside an
  // event the event's flag is ignored.
  const bool mixedFlag = flag("mixed") || (eventOn && flag("evMixed"));
  const bool paperFlag = flag("paper") || (eventOn && flag("evPaper"));
  // Music bingo's answer is read from the body, so its own keys must be in there before this
  // method runs.
  const bool paperOnly = music ? body.value(QStringLiteral("physicalTickets")).toBool() : paperFlag && !mixedFlag;

  const QString prizeLine = evText("prizeLine", field("prizeLine"));
  const QString prizeTwo = evText("prizeTwo", field("prizeTwo"));
  const QString prizeHouse = evText("prizeHouse", field("prizeHouse"));
  const int balls =
      MacBingoBoard::countOf(MacLeadingInt(evText("balls", popId(QStringLiteral("balls"), QStringLiteral("90")))));
  QString callMode;
  // The event's voice comes first, then bingo's own. The other kinds take the hidden pop-up.
  if (bingo && eventOn && !_evCallMode.isEmpty())
    callMode = _evCallMode;
  else if (bingo && !_callMode.isEmpty())
    callMode = _callMode;
  else
    callMode = popId(QStringLiteral("callMode"), QStringLiteral("off"));
  int maxTwo = bingo && flag("two") ? 1 : 0;
  // The event game decides for itself, so its stored value replaces the pane's flag instead of
  // adding to it.
  if (eventOn) maxTwo = EventFlag(ev, "two") ? 1 : 0;

  body.insert("prizeLine", prizeLine);
  body.insert("prizeTwoline", prizeTwo);
  body.insert("prizeHouse", prizeHouse);
  // Calling by hand is sent as 0 seconds, both in and out of an event.
  body.insert("autoSec", eventOn ? (flag("evHand") ? 0 : sl("evAuto", 5)) : (flag("callHand") ? 0 : sl("autoSec", 5)));
  body.insert("balls", balls);
  body.insert("showRecent", evFlag("recent", "evRecent"));
  body.insert("markCalled", !paperOnly && evFlag("markCalled", "evMark"));
  body.insert("autoDab", !paperOnly && evFlag("autoDab", "evDab"));
  body.insert("autoCall", !paperOnly && evFlag("autoCall", "evAutoCall"));
  body.insert("autoArrange", !paperOnly && evFlag("autoArrange", "evArrange"));
  body.insert("maxTwoline", maxTwo);
  body.insert("phoneCall", evFlag("phoneCall", "evCall"));
  body.insert("callMode", callMode);
  body.insert("speakNumbers", callMode == QLatin1String("slang"));
  // Music bingo stops here, so the ticket keys it has already written are not overwritten below.
  if (music) return;

  // The typed number is held to 0 to 8, so 12 becomes 8. A game of 15 has no strips, and the next
  // line clears a number left in the hidden field.
  int strips = std::clamp(MacLeadingInt(evText("strips", field("bingoStrips"))), 0, 8);
  if (balls == 15) strips = 0;
  body.insert("showNow", flag("showNow"));
  body.insert("showPlayed", flag("showPlayed"));
  body.insert("physicalTickets", paperOnly);
  body.insert("mixedTickets", bingo && mixedFlag ? 1 : 0);
  body.insert("manualCall", mixedFlag);
  body.insert("payTickets", bingo && !paperOnly && evFlag("pay", "evPay"));
  body.insert("freeSingles", std::clamp(MacLeadingInt(evText("singles", field("bingoSingles"))), 0, 20));
  body.insert("freeStrips", strips);
  // For bingo the wins are spoken whenever a voice is chosen; the other kinds follow the speak
  // flag.
  body.insert("speakWins", bingo ? callMode != QLatin1String("off") : flag("speak"));
  if (!bingo) return;

  // The kind's own keys.
  body.insert("prize", !prizeHouse.isEmpty() ? prizeHouse : !prizeLine.isEmpty() ? prizeLine : prizeTwo);
  body.insert("mode", QStringLiteral("singles"));
  // The join time is at least one minute, even if the slider gives less.
  body.insert("lobbyMin", std::max(sl("bingoLobby", 2), 1));
  body.insert("hostStart", flag("host"));
  body.insert("maxLine", eventOn ? (EventFlag(ev, "line") ? 1 : 0) : flag("line") ? 1 : 0);
  body.insert("maxHouse", eventOn ? (EventFlag(ev, "house") ? 1 : 0) : flag("house") ? 1 : 0);
  if (!eventOn) return;
  body.insert("eventOn", true);
  body.insert("eventContinue", eventContinue);
  body.insert("eventIndex", eventIndex);
  const QString name = MacText(ev, "name");
  // The index counts from 0 and the title from 1, so a game without a name at index 1 is called
  // "Game 2".
  body.insert("eventTitle", !name.isEmpty() ? name : QStringLiteral("Game %1").arg(eventIndex + 1));
  QJsonArray games;
  // The body lists at most the first twelve games. Each goes through the same limits as the game
  // being started: 0 to 20 singles, 0 to 8 strips, and no strips with 15 balls. A game with no
  // paper key takes the paper choice of this start, while a missing line, two or house counts as
  // off.
  for (int i = 0; i < _eventRounds.size() && i < 12; ++i) {
    const QJsonObject r = _eventRounds.at(i).toObject();
    const int b = MacBingoBoard::countOf(MacLeadingInt(MacText(r, "balls")));
    const int st = std::clamp(MacLeadingInt(MacText(r, "strips")), 0, 8);
    games.append(QJsonObject {{"name", MacText(r, "name")},
                              {"balls", b},
                              {"singles", std::clamp(MacLeadingInt(MacText(r, "singles")), 0, 20)},
                              {"strips", b == 15 ? 0 : st},
                              {"paper", r.contains("paper") ? EventFlag(r, "paper") : paperOnly},
                              {"line", EventFlag(r, "line")},
                              {"two", EventFlag(r, "two")},
                              {"house", EventFlag(r, "house")},
                              {"prizeLine", MacText(r, "prizeLine")},
                              {"prizeTwo", MacText(r, "prizeTwo")},
                              {"prizeHouse", MacText(r, "prizeHouse")}});
  }
  body.insert("eventGames", games);
}

bool MacBingoPane::readyToStart(const QString& kind) {
  // An event needs its games.
  if (kind == QLatin1String("bingo") && kept(QStringLiteral("event")) && _eventRounds.isEmpty()) {
    // The DJ is told what is missing, and false holds the start back. Without this check
    // addToStart would see an empty list and build an ordinary game in place of the event.
    voice().say(QStringLiteral("Add a game on Event Setup first."));
    return false;
  }
  return true;
}
