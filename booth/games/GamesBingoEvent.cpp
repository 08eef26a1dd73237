// The event pane: the night's games with their whole-night and per-game
// settings, the games list and the event buttons.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesBingoBoard.h"
#include "booth/games/GamesCommon.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// Only the event-add branch tests this limit, and it does so before appending: with 11 games the
// twelfth still goes in, with 12 the add is refused. The spoken refusal there has the number
// written out, so the two must change together.
constexpr int kMaxGames = 12;

}  // namespace

// Builds the three tab pages from the inside out, hands them to putPane in one go and then fills
// the two text views. No page is shown or hidden here: layoutEvent does that later, finding each
// piece by the name given to bingoBit, so a name changed here must change there too.
void MacBingoPane::buildEventPane() {
  // bingoPick is handed these lists to fill, so they start empty on each build. layoutEvent goes
  // through every pointer in _eventTabButtons, and buttons left from an earlier build would still
  // be among them.
  _eventTabButtons.clear();
  _evBallButtons.clear();
  _evVoiceButtons.clear();
  // The tab buttons and the General, Per game and Save game buttons further down share
  // _eventTabButtons. layoutEvent tells them apart by object name, not by position in the list.
  QWidget* tabs =
      MacRowOf({bingoPick(QStringLiteral("Games"), QStringLiteral("event-tab-games"), &_eventTabButtons),
                bingoPick(QStringLiteral("Setup new game"), QStringLiteral("event-tab-setup"), &_eventTabButtons),
                bingoPick(QStringLiteral("Game Pack"), QStringLiteral("event-tab-pack"), &_eventTabButtons)});
  // bingoNotes returns the widget to place in the column and passes the text view itself back
  // through the pointer. The view is kept in _eventList so paintEventList can rewrite it.
  QPlainTextEdit* list = nullptr;
  QWidget* listView = bingoNotes(&list, 160);
  _eventList = list;
  QWidget* games = MacColumn(
      {bingoBit(QStringLiteral("eventNext"), act(QStringLiteral("Start next game"), QStringLiteral("event-next"))),
       MacRowOf({act(QStringLiteral("Add a game"), QStringLiteral("event-add")),
                 act(QStringLiteral("Remove"), QStringLiteral("event-remove"))}),
       MacRowOf({act(QStringLiteral("Move up"), QStringLiteral("event-up")),
                 act(QStringLiteral("Move down"), QStringLiteral("event-down")),
                 act(QStringLiteral("Edit game"), QStringLiteral("event-edit"))}),
       listView},
      4);
  // Settings for the whole night. Of these, only evPaper and evMixed reach a stored game, joined
  // into its "paper" value by roundFromEditor. Call by hand and Recent numbers have no bingoBit
  // name because layoutEvent never hides them.
  QWidget* general = MacColumn(
      {bingoBit(QStringLiteral("evPay"), flagRow(QStringLiteral("evPay"), QStringLiteral("Pay for a ticket"), false)),
       bingoBit(QStringLiteral("evPaper"), flagRow(QStringLiteral("evPaper"), QStringLiteral("Paper tickets"), false)),
       bingoBit(QStringLiteral("evMixed"),
                flagRow(QStringLiteral("evMixed"), QStringLiteral("Mixed - Paper and TAVRO Bingo Tickets"), false)),
       bingoBit(QStringLiteral("evCall"), flagRow(QStringLiteral("evCall"), QStringLiteral("Call on the phone"), true)),
       flagRow(QStringLiteral("evHand"), QStringLiteral("Call by hand"), false),
       bingoBit(QStringLiteral("evAuto"),
                sliderRow(QStringLiteral("evAuto"), QStringLiteral("Next number (sec)"), 0, 20, 5)),
       flagRow(QStringLiteral("evRecent"), QStringLiteral("Recent numbers"), false),
       bingoBit(QStringLiteral("evMark"), flagRow(QStringLiteral("evMark"), QStringLiteral("Highlight called"), true)),
       MacRowOf({bingoPick(QStringLiteral("No"), QStringLiteral("ev-voice-off"), &_evVoiceButtons),
                 bingoPick(QStringLiteral("Voice Numbers"), QStringLiteral("ev-voice-numbers"), &_evVoiceButtons),
                 bingoPick(QStringLiteral("Voice Bingo Slang"), QStringLiteral("ev-voice-slang"), &_evVoiceButtons)}),
       bingoBit(QStringLiteral("evDab"), flagRow(QStringLiteral("evDab"), QStringLiteral("Auto dab"), false)),
       bingoBit(QStringLiteral("evAutoCall"),
                flagRow(QStringLiteral("evAutoCall"), QStringLiteral("Auto call"), false)),
       bingoBit(QStringLiteral("evArrange"),
                flagRow(QStringLiteral("evArrange"), QStringLiteral("Auto arrange"), false))},
      4);
  // The number at the end of each object name is the value itself: eventAct cuts it out of the
  // ident and layoutEvent matches it to light the current size. A new size also has to be added to
  // the checks in eventAct and loadRoundIntoEditor, which accept just these four.
  QList<QWidget*> balls;
  for (const char* n : {"15", "30", "75", "90"})
    balls << bingoPick(QString::fromLatin1(n), QStringLiteral("ev-ball-%1").arg(QLatin1String(n)), &_evBallButtons);
  // Made ahead of its row and named separately because its caption changes with the ball count,
  // while the evStrips name covers the whole row for hiding.
  QLabel* stripLab = MacLabel(QStringLiteral("Full 90 strips"));
  bingoBit(QStringLiteral("evStripLab"), stripLab);
  // One key names both the text field and the piece that can be hidden, so roundFromEditor reads
  // the prize and layoutEvent hides it under the same name.
  auto prize = [this](const char* key, const char* placeholder) {
    QLineEdit* f = gField(QString::fromLatin1(key), QString());
    f->setPlaceholderText(QString::fromLatin1(placeholder));
    return bingoBit(QString::fromLatin1(key), f);
  };
  QWidget* form = MacColumn(
      {MacLabel(QStringLiteral("Name")), gField(QStringLiteral("evName"), QString()),
       MacLabel(QStringLiteral("Amount of bingo card numbers")), MacRowOf(balls),
       bingoBit(QStringLiteral("evSingles"),
                MacLeading(countLine(MacLabel(QStringLiteral("Single tickets")), QStringLiteral("evSingles")))),
       bingoBit(QStringLiteral("evStrips"), MacLeading(countLine(stripLab, QStringLiteral("evStrips")))),
       flagRow(QStringLiteral("evLine"), QStringLiteral("One line prize"), true), prize("evPrizeLine", "1 line prize"),
       flagRow(QStringLiteral("evTwo"), QStringLiteral("Two lines"), true), prize("evPrizeTwo", "2 lines prize"),
       flagRow(QStringLiteral("evHouse"), QStringLiteral("Full house"), true),
       prize("evPrizeHouse", "Full house prize")},
      4);
  // Holds both the hint and the form; layoutEvent shows exactly one of them, depending on whether
  // a game is picked.
  QWidget* round = MacColumn(
      {bingoBit(QStringLiteral("evEmpty"),
                MacLabel(QStringLiteral("Add a game first. Per game is that game's numbers, tickets, and prizes."))),
       bingoBit(QStringLiteral("evForm"), form)},
      4);
  QWidget* setup = MacColumn(
      {MacRowOf({bingoPick(QStringLiteral("General"), QStringLiteral("event-setup-general"), &_eventTabButtons),
                 bingoPick(QStringLiteral("Per game"), QStringLiteral("event-setup-round"), &_eventTabButtons),
                 bingoPick(QStringLiteral("Save game"), QStringLiteral("event-setup-save"), &_eventTabButtons)}),
       bingoBit(QStringLiteral("evGeneral"), general), bingoBit(QStringLiteral("evRound"), round)},
      4);
  QPlainTextEdit* packs = nullptr;
  QWidget* packView = bingoNotes(&packs, 140);
  _packList = packs;
  QWidget* pack = MacColumn({MacLabel(QStringLiteral("Pack name")),
                             MacRowOf({gField(QStringLiteral("packTitle"), QString()),
                                       act(QStringLiteral("Save pack"), QStringLiteral("pack-save"))}),
                             MacRowOf({act(QStringLiteral("Load"), QStringLiteral("pack-load")),
                                       act(QStringLiteral("Edit"), QStringLiteral("pack-edit")),
                                       act(QStringLiteral("Delete"), QStringLiteral("pack-delete"))}),
                             packView},
                            4);
  // eventOff and eventHelp are taken out of _bits rather than made here, so they have to be
  // registered before this method runs.
  putPane(QStringLiteral("bingo.event"),
          {flagRow(QStringLiteral("event"), QStringLiteral("Event"), false), _bits.value("eventOff"),
           bingoBit(QStringLiteral("eventTabs"), tabs), bingoBit(QStringLiteral("eventGames"), games),
           bingoBit(QStringLiteral("eventSetup"), setup), bingoBit(QStringLiteral("eventPack"), pack),
           _bits.value("eventHelp")});
  // Starting texts for the empty views. loadBingoPacks runs last, when _packList already points at
  // the new view.
  list->setPlainText(QStringLiteral("No games in the pack yet."));
  packs->setPlainText(QStringLiteral("No saved game packs."));
  loadBingoPacks();
}

// Works out every visibility, lit button and caption again from the kept flags and the _ev and
// _event members. It changes none of those values, so it can be run after any change, in any order
// of clicks.
void MacBingoPane::layoutEvent() {
  const bool event = kept(QStringLiteral("event"));
  const int evBalls = MacBingoBoard::countOf(_evBalls);
  const bool evMixed = kept(QStringLiteral("evMixed"));
  // Mixed wins over Paper: with both flags on this is false and the night counts as mixed.
  // roundFromEditor applies the same rule when it stores "paper".
  const bool evPaperOnly = kept(QStringLiteral("evPaper")) && !evMixed;
  // The pick can be -1, which is what removing the last remaining game leaves behind, so both ends
  // of the range are tested.
  const bool hasPick = _eventPick >= 0 && _eventPick < _eventRounds.size();
  auto hide = [this](const char* name, bool hidden) {
    if (QWidget* w = _bits.value(QString::fromLatin1(name))) w->setHidden(hidden);
  };
  // The current value is joined to the prefix to find the button to light, 90 giving ev-ball-90.
  // An empty call mode counts as "off", so the No button is lit before any voice has been chosen.
  markPicks(_evBallButtons, QStringLiteral("ev-ball-"), QString::number(evBalls));
  markPicks(_evVoiceButtons, QStringLiteral("ev-voice-"), _evCallMode.isEmpty() ? QStringLiteral("off") : _evCallMode);
  hide("eventOff", event);
  hide("eventHelp", !event);
  hide("eventTabs", !event);
  hide("eventGames", !(event && _eventPane == 0));
  hide("eventSetup", !(event && _eventPane == 1));
  hide("eventPack", !(event && _eventPane == 2));
  // Save game is in this list too but has no line here, because it is an action and not a page
  // that can be open.
  for (MacBtn* b : _eventTabButtons) {
    const QString id = b->objectName();
    if (id == QLatin1String("event-tab-games")) b->setOn(_eventPane == 0);
    if (id == QLatin1String("event-tab-setup")) b->setOn(_eventPane == 1);
    if (id == QLatin1String("event-tab-pack")) b->setOn(_eventPane == 2);
    if (id == QLatin1String("event-setup-general")) b->setOn(_eventSetup == 0);
    if (id == QLatin1String("event-setup-round")) b->setOn(_eventSetup == 1);
  }
  hide("evGeneral", _eventSetup != 0);
  hide("evRound", _eventSetup != 1);
  // Paper and Mixed hide each other, so only one can be switched on from the screen at a time.
  // With Paper alone, Pay and Mixed go away and Call on the phone appears; with Mixed on, Paper
  // goes away and Pay stays.
  hide("evPay", evPaperOnly);
  hide("evPaper", evMixed);
  hide("evMixed", evPaperOnly);
  hide("evCall", !evPaperOnly);
  // The seconds between numbers matter only when calling runs by itself, so calling by hand hides
  // the slider.
  hide("evAuto", kept(QStringLiteral("evHand")));
  for (const char* name : {"evMark", "evDab", "evAutoCall", "evArrange"}) hide(name, evPaperOnly);
  hide("evEmpty", hasPick);
  hide("evForm", !hasPick);
  // The first match wins, so the order matters. Per game is settled before the paper and mixed
  // texts, which therefore show only under General, and the last text is left for the Games tab.
  QString help;
  if (!event)
    help = QStringLiteral(
        "Turn Event on. Games, Setup new game, and Game Pack stay in this tab. Pay, tickets, and "
        "prizes for the night are set here.");
  else if (_eventPane == 2)
    help = QStringLiteral(
        "Type a name and press Save pack. Load uses a saved pack for this event. Edit opens it so "
        "you can change the games, then press Save pack. Delete removes it.");
  else if (_eventPane == 1 && _eventSetup == 1 && hasPick)
    help = QStringLiteral(
        "This game only. Leave the name blank and it stays Game 1, Game 2, and so on. 0 tickets "
        "means none. A strip is 6 cards. Type a prize under each line you turn on.");
  else if (_eventPane == 1 && _eventSetup == 1)
    help = QStringLiteral("Add a game first. Per game is that game's numbers, tickets, and prizes.");
  else if (_eventPane == 1 && evPaperOnly)
    help = QStringLiteral(
        "Paper tickets for every game. On Live, call the open prize, then Claim verified or False "
        "claim.");
  else if (_eventPane == 1 && evMixed)
    help = QStringLiteral(
        "Paper and phone tickets together. On Live, call the open prize for a paper ticket, then "
        "Claim verified or False claim.");
  else if (_eventPane == 1)
    help = QStringLiteral("These stay the same for every game. Pay is one code for the whole event.");
  else
    help = QStringLiteral(
        "Add a game. The first one opens General. Move up and Move down change the order. Edit game "
        "opens a saved game.");
  // refreshBingoLive writes to this same label while an event waits for its next game, so a layout
  // puts the ordinary help back until the next refresh.
  MacSetCaption(qobject_cast<QLabel*>(_bits.value(QStringLiteral("eventHelp"))), help);
  hide("evSingles", evPaperOnly);
  // Strips exist for 30, 75 and 90 numbers. A 15-number game offers single tickets only, so the
  // caption chosen below for 15 is never seen.
  hide("evStrips", evPaperOnly || !(evBalls == 30 || evBalls == 75 || evBalls == 90));
  MacSetCaption(qobject_cast<QLabel*>(_bits.value(QStringLiteral("evStripLab"))),
                evBalls == 75   ? QStringLiteral("Strip of 3")
                : evBalls == 30 ? QStringLiteral("Strip of 2")
                                : QStringLiteral("Full 90 strips"));
  // Hiding a prize field does not clear it: roundFromEditor still stores its text, and the text is
  // there again when the prize is turned back on.
  hide("evPrizeLine", !kept(QStringLiteral("evLine")));
  hide("evPrizeTwo", !kept(QStringLiteral("evTwo")));
  hide("evPrizeHouse", !kept(QStringLiteral("evHouse")));
  paintEventList();
}

// Rewrites the whole list, one line per game in playing order. Until buildEventPane has made the
// view there is nothing to write to.
void MacBingoPane::paintEventList() {
  if (!_eventList) return;
  QStringList lines;
  const QString lang = MacAppliedLang();
  for (int i = 0; i < _eventRounds.size(); ++i) {
    const QJsonObject game = _eventRounds.at(i).toObject();
    QString name = MacText(game, "name");
    // A game stored without a name is shown by its present place, so the third one reads "Game 3"
    // in the applied language.
    if (name.isEmpty()) name = MacPhrase(lang, QStringLiteral("Game %1")).arg(i + 1);
    // The mark and the blank are both two characters wide, which keeps the numbers lined up. A
    // picked third game of 90 numbers reads "> 3  Game 3   90 numbers".
    lines << QStringLiteral("%1%2  %3   %4 %5")
                 .arg(i == _eventPick ? QStringLiteral("> ") : QStringLiteral("  "))
                 .arg(i + 1)
                 .arg(name)
                 .arg(MacLeadingInt(MacStr(game.value(QStringLiteral("balls")))))
                 .arg(MacPhrase(lang, QStringLiteral("numbers")));
  }
  MacSetViewText(_eventList,
                 lines.isEmpty() ? MacPhrase(lang, QStringLiteral("No games in the pack yet.")) : lines.join('\n'));
}

// Reads a game out of one of two sets of fields: the event's own, whose names start with ev, or
// those of the single game. Both give the same JSON keys, so the list and loadRoundIntoEditor need
// not know where a game came from.
QJsonObject MacBingoPane::roundFromEditor(bool fromEvent, int position) const {
  auto number = [this](const char* key) { return MacLeadingInt(fieldText(QString::fromLatin1(key))); };
  // A blank name keeps the game's own place in the night: its position when
  // it is saved over a game, the next one when it is added.
  const QString fallback = QStringLiteral("Game %1").arg(position + 1);
  const QString typed = fieldText(QStringLiteral("evName"));
  const QString prefix = fromEvent ? QStringLiteral("ev") : QString();
  auto key = [&](const char* evKey, const char* singleKey) {
    return QString::fromLatin1(fromEvent ? evKey : singleKey);
  };
  // A typed name counts only when the event fields are the source. "paper" means paper tickets
  // alone, so it is false whenever Mixed is on; it follows the whole night's setting and
  // loadRoundIntoEditor does not read it back.
  return {{"name", fromEvent && !typed.isEmpty() ? typed : fallback},
          {"balls", MacBingoBoard::countOf(fromEvent ? _evBalls : _ballsPick)},
          {"singles", number(fromEvent ? "evSingles" : "bingoSingles")},
          {"strips", number(fromEvent ? "evStrips" : "bingoStrips")},
          {"paper", kept(key("evPaper", "paper")) && !kept(key("evMixed", "mixed"))},
          {"line", kept(key("evLine", "line"))},
          {"two", kept(key("evTwo", "two"))},
          {"house", kept(key("evHouse", "house"))},
          {"prizeLine", fieldText(key("evPrizeLine", "prizeLine"))},
          {"prizeTwo", fieldText(key("evPrizeTwo", "prizeTwo"))},
          {"prizeHouse", fieldText(key("evPrizeHouse", "prizeHouse"))}};
}

// Copies a stored game into the event fields, the reverse of roundFromEditor. A value that is not
// an object leaves the form untouched.
void MacBingoPane::loadRoundIntoEditor(const QJsonValue& value) {
  if (!value.isObject()) return;
  const QJsonObject game = value.toObject();
  auto set = [this](const char* key, const QString& text) {
    if (QLineEdit* f = field(QString::fromLatin1(key))) f->setText(text);
  };
  set("evName", MacText(game, "name"));
  set("evSingles", QString::number(MacLeadingInt(MacStr(game.value(QStringLiteral("singles"))))));
  set("evStrips", QString::number(MacLeadingInt(MacStr(game.value(QStringLiteral("strips"))))));
  set("evPrizeLine", MacText(game, "prizeLine"));
  set("evPrizeTwo", MacText(game, "prizeTwo"));
  set("evPrizeHouse", MacText(game, "prizeHouse"));
  setKept(QStringLiteral("evLine"), MacOnValue(game.value(QStringLiteral("line"))));
  setKept(QStringLiteral("evTwo"), MacOnValue(game.value(QStringLiteral("two"))));
  setKept(QStringLiteral("evHouse"), MacOnValue(game.value(QStringLiteral("house"))));
  const int balls = MacLeadingInt(MacStr(game.value(QStringLiteral("balls"))));
  // Any other stored size is ignored and the size already picked stays, so the form never takes on
  // one that has no button.
  if (balls == 15 || balls == 30 || balls == 75 || balls == 90) _evBalls = balls;
}

// ----- Event buttons ----------------------------------------------------------------------------

bool MacBingoPane::eventAct(const QString& ident) {
  // Returns true when the ident belongs to the event pane, even if the action was refused, and
  // false to let the caller try elsewhere. Branches that change something fall through to the
  // shared layoutBingo at the end; those that return early skip it.
  const bool hasPick = _eventPick >= 0 && _eventPick < _eventRounds.size();
  if (ident.startsWith(QLatin1String("ev-ball-"))) {
    // The prefix is 8 characters long, so "ev-ball-75" leaves "75". The voice prefix below is 9.
    const int n = MacLeadingInt(ident.mid(8));
    if (n == 15 || n == 30 || n == 75 || n == 90) _evBalls = n;
  } else if (ident.startsWith(QLatin1String("ev-voice-"))) {
    _evCallMode = ident.mid(9);
  } else if (ident == QLatin1String("event-tab-games")) {
    _eventPane = 0;
  } else if (ident == QLatin1String("event-tab-setup")) {
    _eventPane = 1;
  } else if (ident == QLatin1String("event-tab-pack")) {
    _eventPane = 2;
  } else if (ident == QLatin1String("event-setup-general") || ident == QLatin1String("event-setup-round")) {
    _eventPane = 1;
    _eventSetup = ident == QLatin1String("event-setup-round") ? 1 : 0;
  } else if (ident == QLatin1String("event-setup-save")) {
    if (!hasPick) {
      voice().say(QStringLiteral("Add a game first."));
      return true;
    }
    // The stored game is replaced whole, not merged. The pick doubles as the position for a blank
    // name: pick 1 saves as "Game 2".
    _eventRounds[_eventPick] = roundFromEditor(true, static_cast<int>(_eventPick));
    _eventPane = 0;
    // Laid out here because this branch returns before the shared call below.
    layoutBingo();
    voice().say(QStringLiteral("Saved this game."));
    return true;
  } else if (ident == QLatin1String("event-add")) {
    if (_eventRounds.size() >= kMaxGames) {
      voice().say(QStringLiteral("A pack holds 12 games."));
      return true;
    }
    // The event fields are used only with Event on and a name typed. Otherwise the new game takes
    // its numbers, tickets and prizes from the single game's fields.
    const bool fromEvent = kept(QStringLiteral("event")) && !fieldText(QStringLiteral("evName")).isEmpty();
    // The size before appending is the new game's position, so with three games stored a nameless
    // one becomes "Game 4".
    _eventRounds.append(roundFromEditor(fromEvent, static_cast<int>(_eventRounds.size())));
    _eventPick = _eventRounds.size() - 1;
    // Tested after the append, so a size of 1 means the first game. It turns Event on and opens
    // General, where the night's shared settings are.
    if (_eventRounds.size() == 1) {
      _eventPane = 1;
      _eventSetup = 0;
      setKept(QStringLiteral("event"), true);
    }
  } else if (ident == QLatin1String("event-remove")) {
    if (_eventRounds.isEmpty()) return true;
    // Without a valid pick the last game goes. Otherwise the game after the removed one slides
    // into its place and becomes the pick.
    _eventRounds.removeAt(hasPick ? static_cast<int>(_eventPick) : _eventRounds.size() - 1);
    // Removing the last of three leaves the pick at 1; removing the only game leaves it at -1,
    // which reads as no pick.
    if (_eventPick >= _eventRounds.size()) _eventPick = _eventRounds.size() - 1;
  } else if (ident == QLatin1String("event-up") || ident == QLatin1String("event-down")) {
    if (!hasPick) {
      voice().say(QStringLiteral("Add a game first."));
      return true;
    }
    const qint64 target = _eventPick + (ident == QLatin1String("event-up") ? -1 : 1);
    if (target < 0 || target >= _eventRounds.size()) return true;
    // A copy is needed because the next line overwrites this slot. The pick then follows the moved
    // game, so pressing Move up again carries the same game further.
    const QJsonValue moved = _eventRounds.at(_eventPick);
    _eventRounds[_eventPick] = _eventRounds.at(target);
    _eventRounds[target] = moved;
    _eventPick = target;
  } else if (ident == QLatin1String("event-edit")) {
    if (!hasPick) {
      voice().say(QStringLiteral("Add a game first."));
      return true;
    }
    // The form works on a copy: edits reach the list only through event-setup-save, and picking
    // Edit game again before that loads the stored values over them.
    loadRoundIntoEditor(_eventRounds.at(_eventPick));
    _eventPane = 1;
    _eventSetup = 1;
  } else if (ident == QLatin1String("event-next")) {
    // Starting the game is left to whoever receives the signal; nothing in the pane changes here,
    // so no layout is needed.
    emit wantsShared(QStringLiteral("game-start"));
    return true;
  } else {
    return false;
  }
  layoutBingo();
  return true;
}
