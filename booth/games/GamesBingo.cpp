/*
 * Builds bingo's panes once and afterwards only adjusts them. The builder helpers give each button
 * an identifier and file the rows that may change under short names, and layoutBingo later looks
 * those names up to hide rows and write texts. The ball count and the voice live in members; the
 * hidden pop-ups are copies of them that the start request can read. A ball or voice button, a
 * changed flag or a return to the tab leads to layoutBingo, which syncs the copies, lays out the
 * rows and the event pane, and then has the live pane painted. The help labels must be filed
 * before the panes that place them are put together.
 */
#include "booth/games/GamesBingo.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesBingoBoard.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesTickets.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/SettingsFrame.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Fifteen is left out because that game has single tickets and no strips. The answer hides the
// strips row in layoutBingo and picks the singles-only help texts.
bool StripBalls(int balls) { return balls == 30 || balls == 75 || balls == 90; }

}  // namespace

// No widget is made here. Until buildViews has run, _live is null, and layoutBingo takes that as
// the sign that there is nothing to lay out yet.
MacBingoPane::MacBingoPane(const MacPaneDoors& doors, QObject* parent) : MacGamePane(doors, parent) {}

QStringList MacBingoPane::panes(const QString&) const {
  // The first seven panes are put together below under these names with "bingo." in front, so a
  // name changed here has to be changed in its putPane call as well.
  return {QStringLiteral("numbers"), QStringLiteral("live"),    QStringLiteral("players"), QStringLiteral("prizes"),
          QStringLiteral("tickets"), QStringLiteral("calling"), QStringLiteral("auto"),    QStringLiteral("event")};
}

void MacBingoPane::show(const QString& kind, const QString& pane) {
  MacGamePane::show(kind, pane);
  // The kind is noted even when it is not bingo, because flagChanged and layoutBingo compare it to
  // tell whether bingo is on screen.
  _kind = kind;
  if (kind != QLatin1String("bingo")) return;
  // Each visit starts at the top of the pane. The cast gives null for a pane that is not a scroll
  // area, and the step is then skipped.
  if (auto* scroll = qobject_cast<QScrollArea*>(paneView(kind, pane))) scroll->verticalScrollBar()->setValue(0);
  layoutBingo();
}

void MacBingoPane::pickEventGame(qint64 index) {
  // The index is kept as given, with -1 for no game, and the list is repainted from it so the
  // marked line follows the pick.
  _eventPick = index;
  paintEventList();
}

void MacBingoPane::pickPack(qint64 index) {
  _bingoPackPick = index;
  paintPackList();
}

// ----- Builders -------------------------------------------------------------------------------

MacBtn* MacBingoPane::act(const QString& title, const QString& ident) {
  MacBtn* b = button(title, &MacBingoPane::tap);
  // The object name is the button's link to its action: tap reads it back and hands it to
  // bingoAct, and markPicks compares it to find the chosen button. Renaming one therefore changes
  // what a press does.
  b->setObjectName(ident);
  return b;
}

QWidget* MacBingoPane::bingoBit(const QString& name, QWidget* view) {
  // The view is returned as it came, so a call can sit inside a pane's list of views. Names must
  // be unique, since a second view under the same name replaces the first in the hash and
  // layoutBingo could no longer reach the first.
  if (!name.isEmpty() && view) _bits.insert(name, view);
  return view;
}

MacBtn* MacBingoPane::bingoPick(const QString& title, const QString& ident, QList<MacBtn*>* bag) {
  MacBtn* b = act(title, ident);
  // The bag holds the buttons of one choice, so that markPicks can switch the whole group
  // together. A null bag gives a plain action button.
  if (bag) *bag << b;
  return b;
}

void MacBingoPane::markPicks(const QList<MacBtn*>& bag, const QString& prefix, const QString& value) {
  // Every button of the bag is set, which also clears the one chosen before. With prefix "ball-"
  // and value "75", ball-75 goes on and the other three go off; a value no button carries leaves
  // the group with none on.
  for (MacBtn* b : bag) b->setOn(b->objectName() == prefix + value);
}

QWidget* MacBingoPane::bingoNotes(QPlainTextEdit** out, int height) {
  QPlainTextEdit* text = MacNoteBox(false);
  text->setFixedHeight(height);
  // The flags are replaced, not added to, so the text can be selected with the mouse but not typed
  // into.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The caller gets the text box itself through out, because the return value is a plain QWidget
  // for the pane's list and would need a cast before text could be written.
  if (out) *out = text;
  return text;
}

QWidget* MacBingoPane::countLine(QLabel* caption, const QString& key) {
  caption->setWordWrap(false);
  // The fixed caption width makes the number fields of the single tickets row and the strips row
  // line up, whatever the strips caption currently says.
  caption->setFixedWidth(188);
  QLineEdit* count = gField(key, QStringLiteral("0"));
  count->setFixedWidth(72);
  return MacRowOf({caption, count});
}

QComboBox* MacBingoPane::hiddenPop(const QString& name, const QStringList& titles, const QStringList& ids) {
  // Titles and ids run in parallel, one id for each title. popId and syncBingoPops work with the
  // ids, so a title can be reworded without touching the start request.
  QComboBox* pop = MacPopUp(titles, ids);
  _pops.insert(name, pop);
  return pop;
}

QString MacBingoPane::popId(const QString& name, const QString& fallback) const {
  QComboBox* pop = _pops.value(name);
  // The fallback answers for three cases: no pop-up of that name, no item chosen (index -1), and
  // an item with an empty id.
  const QString id = pop && pop->currentIndex() >= 0 ? pop->currentData(kItemIdRole).toString() : QString();
  return id.isEmpty() ? fallback : id;
}

void MacBingoPane::putPane(const QString& name, const QList<QWidget*>& views) { addView(name, MacStackPane(views)); }

// ----- The panes ------------------------------------------------------------------------------

void MacBingoPane::buildViews() { buildBingoPanes(); }

void MacBingoPane::buildBingoPanes() {
  // 1. Flags and pop-ups the start request reads, placed nowhere.
  auto* hiddenHost = new QWidget;
  // The host is hidden but still goes in as the last view of the Numbers pane, which gives its
  // flags and pop-ups a parent in the widget tree without showing them.
  hiddenHost->hide();
  auto* hiddenBox = new QVBoxLayout(hiddenHost);
  for (QWidget* hidden : {flagRow(QStringLiteral("showNow"), QStringLiteral("Show the number now"), true),
                          flagRow(QStringLiteral("showPlayed"), QStringLiteral("Show numbers already called"), false),
                          flagRow(QStringLiteral("speak"), QStringLiteral("Speak the wins"), true)})
    hiddenBox->addWidget(hidden);
  QComboBox* balls = hiddenPop(QStringLiteral("balls"), {"15", "30", "75", "90"}, {"15", "30", "75", "90"});
  // Index 3 is "90", matching the first value of _ballsPick. A new entry in the list would shift
  // it.
  balls->setCurrentIndex(3);
  QComboBox* voice =
      hiddenPop(QStringLiteral("callMode"), {QStringLiteral("Off"), QStringLiteral("Numbers"), QStringLiteral("Slang")},
                {"off", "numbers", "slang"});
  // Index 0 is "off", matching the first value of _callMode, so a new pane starts with a quiet
  // voice.
  voice->setCurrentIndex(0);
  hiddenBox->addWidget(balls);
  hiddenBox->addWidget(voice);

  // 2. Help labels.
  for (const char* name : {"numbersHelp", "ticketHelp", "callHelp", "autoHelp", "eventOff", "eventHelp"})
    bingoBit(QString::fromLatin1(name), MacOneLine(QString()));
  // This text never depends on a choice, so it is written once here. The numbers, ticket, call and
  // auto help labels stay empty until layoutBingo fills them at the end of this method.
  MacSetCaption(qobject_cast<QLabel*>(_bits.value(QStringLiteral("eventOff"))),
                QStringLiteral("Turn Event on. Games, Setup new game, and Game Pack stay in this tab. Pay, tickets, "
                               "and prizes for the night are set here."));
  // The label is needed twice: by name, because its words follow the ball count, and as a pointer,
  // because countLine takes it as the caption of the strips row.
  QLabel* stripLab = MacLabel(QStringLiteral("Full 90 strip"));
  bingoBit(QStringLiteral("stripLab"), stripLab);
  bingoBit(QStringLiteral("printCap"), MacLabel(QString()));

  // 3. The panes.
  _ballButtons.clear();
  // Both bags are emptied before they are filled, so markPicks deals just with the buttons made in
  // this run.
  _voiceButtons.clear();
  QList<QWidget*> ballRow;
  for (const char* n : {"15", "30", "75", "90"})
    ballRow << bingoPick(QString::fromLatin1(n), QStringLiteral("ball-%1").arg(QLatin1String(n)), &_ballButtons);
  // The join time and the next number sliders are filed by name because "No timer" and "Call by
  // hand" hide them. Their last values, 2 and 5, are also the fallbacks addToStart uses for the
  // same keys, so the two places should agree.
  putPane(QStringLiteral("bingo.numbers"),
          {MacLabel(QStringLiteral("Amount of bingo card numbers")), MacRowOf(ballRow),
           flagRow(QStringLiteral("host"), QStringLiteral("No timer"), false),
           bingoBit(QStringLiteral("lobby"),
                    sliderRow(QStringLiteral("bingoLobby"), QStringLiteral("Join time (min)"), 1, 30, 2)),
           bingoBit(QStringLiteral("autoSec"),
                    sliderRow(QStringLiteral("autoSec"), QStringLiteral("Next number (sec)"), 0, 20, 5)),
           flagRow(QStringLiteral("callHand"), QStringLiteral("Call by hand"), false),
           _bits.value(QStringLiteral("numbersHelp")), hiddenHost});

  auto* live = new QLabel;
  live->setFont(MacFont(15, QFont::DemiBold));
  live->setObjectName(QStringLiteral("bingo-live"));
  MacSetCaption(live, QStringLiteral("No number yet."));
  // Setting _live opens the gate in layoutBingo, which does nothing while it is null. The board is
  // set up right after it, before the first layout runs at the end of this method.
  _live = live;
  auto* board = new MacBingoBoard;
  board->setBalls(90);
  _board = board;
  QLabel* saleCode = MacLabel(QString());
  saleCode->setObjectName(QStringLiteral("dyn"));
  bingoBit(QStringLiteral("saleCode"), saleCode);
  // Call next number, Claim verified and False claim reach bingoAct, which passes them on as the
  // tab's shared actions, so they take the same path as the tab's own buttons.
  _liveNext = act(QStringLiteral("Call next number"), QStringLiteral("bingo-next"));
  _liveCall = act(QStringLiteral("Call 1 line"), QStringLiteral("manual-claim"));
  _liveOk = act(QStringLiteral("Claim verified"), QStringLiteral("bingo-verified"));
  _liveBad = act(QStringLiteral("False claim"), QStringLiteral("bingo-false"));
  putPane(QStringLiteral("bingo.live"),
          {bingoBit(QStringLiteral("liveNextGame"), act(QStringLiteral("Start next game"), "event-next")), live, board,
           bingoBit(QStringLiteral("sale"),
                    MacRowOf({act(QStringLiteral("Generate ticket"), QStringLiteral("sell-ticket")), saleCode})),
           bingoBit(QStringLiteral("saleStrip"), act(QStringLiteral("Generate strip"), QStringLiteral("sell-strip"))),
           _liveNext, _liveCall, MacRowOf({_liveOk, _liveBad})});

  QPlainTextEdit* people = nullptr;
  QWidget* peopleView = bingoNotes(&people, 200);
  _people = people;
  // The key is the one the Kick button's step reads. With the field empty, that step asks for a
  // name and sends no request.
  QLineEdit* voter = gField(QStringLiteral("bingoVoter"), QString());
  voter->setPlaceholderText(QStringLiteral("Player name"));
  people->setPlainText(QStringLiteral("No players yet."));
  putPane(QStringLiteral("bingo.players"),
          {MacLabel(QStringLiteral("Right-click a player to kick them. Type their name and tap Kick.")), peopleView,
           MacRowOf({voter, act(QStringLiteral("Kick"), QStringLiteral("bingo-kick"))})});

  // Each prize has a flag and a text under it. The flag decides the prize's maximum of 1 or 0 in
  // the start body, and the text is sent as typed, even when blank. In an event both come from the
  // event game instead.
  putPane(QStringLiteral("bingo.prizes"),
          {flagRow(QStringLiteral("line"), QStringLiteral("One line prize"), true),
           gField(QStringLiteral("prizeLine"), QString()),
           flagRow(QStringLiteral("two"), QStringLiteral("Two line prize"), true),
           gField(QStringLiteral("prizeTwo"), QString()),
           flagRow(QStringLiteral("house"), QStringLiteral("Full house prize"), true),
           gField(QStringLiteral("prizeHouse"), QString()),
           MacLabel(QStringLiteral("Type a prize under each line. Leave one blank for a fun round."))});

  // The field starts at 1, and bingoAct raises a smaller number to 1, so a press of Print tickets
  // asks for at least one ticket.
  QLineEdit* print = gField(QStringLiteral("bingoPrint"), QStringLiteral("1"));
  print->setFixedWidth(48);
  MacBtn* printTickets = act(QStringLiteral("Print tickets"), QStringLiteral("bingo-tickets-pdf"));
  printTickets->setFixedWidth(148);
  print->setPlaceholderText(QStringLiteral("How many"));
  // The row names used for hiding are not always the flag names: the row "paperCall" holds the
  // flag "phoneCall". Use the row name with hide and the flag name with kept.
  putPane(QStringLiteral("bingo.tickets"),
          {bingoBit(QStringLiteral("paper"), flagRow(QStringLiteral("paper"), QStringLiteral("Paper tickets"), false)),
           bingoBit(QStringLiteral("paperCall"),
                    flagRow(QStringLiteral("phoneCall"), QStringLiteral("Call on the phone"), true)),
           bingoBit(QStringLiteral("mixed"),
                    flagRow(QStringLiteral("mixed"), QStringLiteral("Mixed - Paper and TAVRO Bingo Tickets"), false)),
           bingoBit(QStringLiteral("pay"), flagRow(QStringLiteral("pay"), QStringLiteral("Pay for a ticket"), false)),
           bingoBit(QStringLiteral("singles"),
                    MacLeading(countLine(MacLabel(QStringLiteral("Single tickets")), QStringLiteral("bingoSingles")))),
           bingoBit(QStringLiteral("strips"), MacLeading(countLine(stripLab, QStringLiteral("bingoStrips")))),
           MacLeading(MacRowOf({print, printTickets})), _bits.value(QStringLiteral("printCap")),
           _bits.value(QStringLiteral("ticketHelp"))});

  QList<QWidget*> voiceRow;
  // What follows "voice-" becomes _callMode as it stands, so these endings must match the ids of
  // the hidden callMode pop-up: off, numbers and slang.
  voiceRow << bingoPick(QStringLiteral("No"), QStringLiteral("voice-off"), &_voiceButtons)
           << bingoPick(QStringLiteral("Voice Numbers"), QStringLiteral("voice-numbers"), &_voiceButtons)
           << bingoPick(QStringLiteral("Voice Bingo Slang"), QStringLiteral("voice-slang"), &_voiceButtons);
  putPane(QStringLiteral("bingo.calling"),
          {flagRow(QStringLiteral("recent"), QStringLiteral("Recent numbers"), false),
           bingoBit(QStringLiteral("mark"),
                    flagRow(QStringLiteral("markCalled"), QStringLiteral("Highlight called"), true)),
           MacRowOf(voiceRow), _bits.value(QStringLiteral("callHelp"))});
  // Here too row and flag names differ: "dab" holds autoDab and "arrange" holds autoArrange. These
  // rows are filed by name because paper-only play hides them.
  putPane(
      QStringLiteral("bingo.auto"),
      {bingoBit(QStringLiteral("dab"), flagRow(QStringLiteral("autoDab"), QStringLiteral("Auto dab"), false)),
       bingoBit(QStringLiteral("autoCall"), flagRow(QStringLiteral("autoCall"), QStringLiteral("Auto call"), false)),
       bingoBit(QStringLiteral("arrange"),
                flagRow(QStringLiteral("autoArrange"), QStringLiteral("Auto arrange"), false)),
       _bits.value(QStringLiteral("autoHelp"))});
  // The event pane has to exist before the layout below, which also lays out the event's rows
  // through layoutEvent.
  buildEventPane();

  layoutBingo();
}

void MacBingoPane::flagChanged(const QString& flag) {
  // A Yes that makes other ticket flags impossible turns them off; every
  // flag lays the panes out again.
  if (kept(flag))
    for (const QString& off : MacTicketFlagsOff(flag)) setKept(off, false);
  // While another kind is on screen the layout is left for later; show runs it when bingo comes
  // back, and the flags are read afresh then.
  if (_kind == QLatin1String("bingo")) layoutBingo();
}

void MacBingoPane::syncBingoPops() {
  // The copy goes one way, from the members to the pop-ups. addToStart reads the pop-ups through
  // popId, so without this step a start could carry an older ball count.
  const int balls = MacBingoBoard::countOf(_ballsPick);
  if (QComboBox* pop = _pops.value(QStringLiteral("balls"))) {
    // The ids are stored as strings, so the number is turned into one before the search. An id
    // that is not found gives -1, and the pop-up then keeps its current item.
    const int at = pop->findData(QString::number(balls), kItemIdRole);
    if (at >= 0) pop->setCurrentIndex(at);
  }
  if (QComboBox* pop = _pops.value(QStringLiteral("callMode"))) {
    const int at = pop->findData(_callMode.isEmpty() ? QStringLiteral("off") : _callMode, kItemIdRole);
    if (at >= 0) pop->setCurrentIndex(at);
  }
}

QString MacBingoPane::bingoPrintCap() const {
  // The figures are fixed text and are not worked out here. A count other than 15, 30 or 75 gets
  // the text for 90, the same rule as countOf.
  switch (_ballsPick) {
    case 15: return QStringLiteral("15 numbers · single tickets · max 1,816,214,400");
    case 30: return QStringLiteral("30 numbers · strip of 2 covers 1-30 · max 5,191,778,592,000");
    case 75: return QStringLiteral("75 numbers · strip of 3 covers 1-75 · max 552,446,474,061,128,648,601,600,000");
    default: return QStringLiteral("90 numbers · strip of 6 covers 1-90 · max 817,687,046,204,481,600,000");
  }
}

QString MacBingoPane::bingoTicketHelp() const {
  const bool paper = kept(QStringLiteral("paper")), mixed = kept(QStringLiteral("mixed")),
             pay = kept(QStringLiteral("pay")), phone = kept(QStringLiteral("phoneCall"));
  const int balls = MacBingoBoard::countOf(_ballsPick);
  const bool singlesOnly = !StripBalls(balls);
  // The order of these tests matters. Mixed with pay comes first because pay hides the singles and
  // strips rows, so the later mixed texts about those counts would describe fields the DJ can't
  // see.
  if (mixed && pay)
    return QStringLiteral(
        "Paper and phone cards together. Pay still uses Generate ticket. On Live, call the open prize.");
  if (mixed && singlesOnly)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets when they join. On Live, call the "
        "open prize for a paper ticket.");
  if (mixed && balls == 75)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets, and that many strips, when they "
        "join. A strip is 3 cards. On Live, call the open prize for a paper ticket.");
  if (mixed && balls == 30)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets, and that many strips, when they "
        "join. A strip is 2 cards. On Live, call the open prize for a paper ticket.");
  // The mixed cases for 15, 75 and 30 have returned by now, so this text is for 90.
  if (mixed)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets, and that many full 90 strips, when "
        "they join. On Live, call the open prize for a paper ticket.");
  if (pay) return QStringLiteral("After Start, Generate ticket. They type that number and get that card.");
  // Both paper texts are the same but for the last sentence, which is added when the phone may
  // call the prize too.
  if (paper && phone)
    return QStringLiteral(
        "No card on the phone. On Live, press the prize that is open, then Claim verified or False "
        "claim. Their phone can call it too.");
  if (paper)
    return QStringLiteral(
        "No card on the phone. On Live, press the prize that is open, then Claim verified or False "
        "claim.");
  // From here on the cards are on the phones and free: mixed, pay and paper have returned. What is
  // left to tell apart is the ball count, with 15 first because it has no strips.
  if (singlesOnly)
    return QStringLiteral(
        "Each phone gets that many single tickets when they join. If none are set, each phone "
        "still gets one single ticket.");
  if (balls == 75)
    return QStringLiteral(
        "Each phone gets that many single tickets when they join, and that many strips. A strip "
        "is 3 cards. If none are set, each phone still gets one single ticket.");
  if (balls == 30)
    return QStringLiteral(
        "Each phone gets that many single tickets when they join, and that many strips. A strip "
        "is 2 cards. If none are set, each phone still gets one single ticket.");
  return QStringLiteral(
      "Each phone gets that many single tickets when they join, and that many full 90 strips. A "
      "strip is 6 cards, with every number from 1 to 90 once. If none are set, each phone still "
      "gets one single ticket.");
}

void MacBingoPane::layoutBingo() {
  // The flag stops the layout from running inside itself, should a change made below lead back
  // here. The null check covers calls that come before the panes are built.
  if (_bingoLayout || !_live) return;
  _bingoLayout = true;
  syncBingoPops();
  const bool paper = kept(QStringLiteral("paper")), mixed = kept(QStringLiteral("mixed")),
             pay = kept(QStringLiteral("pay")), host = kept(QStringLiteral("host")),
             hand = kept(QStringLiteral("callHand"));
  const int balls = MacBingoBoard::countOf(_ballsPick);
  // Mixed wins over paper: with both on, phones still hold cards, so this is false and the phone
  // rows stay.
  const bool paperOnly = paper && !mixed;
  auto hide = [this](const char* name, bool hidden) {
    if (QWidget* w = _bits.value(QString::fromLatin1(name))) w->setHidden(hidden);
  };
  auto text = [this](const char* name, const QString& english) {
    MacSetCaption(qobject_cast<QLabel*>(_bits.value(QString::fromLatin1(name))), english);
  };
  hide("lobby", host);
  // The slider has no use when the DJ calls by hand; addToStart then sends 0 for autoSec whatever
  // the slider says.
  hide("autoSec", hand);
  text("numbersHelp", hand ? QStringLiteral("Call by hand is on. You press Call next number.")
                           : QStringLiteral("15, 30, 75, or 90. Next number is the seconds between calls. Call by hand "
                                            "sits under it."));
  // Mixed hides the paper row, and paper alone hides the mixed and pay rows, so the DJ is not
  // offered a choice that contradicts the one made. With neither on, all three rows show.
  hide("paper", mixed);
  hide("paperCall", !paperOnly);
  hide("mixed", paperOnly);
  hide("pay", paperOnly);
  // Hiding a row does not clear it: the number stays in its field, comes back with the row, and is
  // still read by addToStart.
  hide("singles", pay || paperOnly);
  hide("strips", pay || paperOnly || !StripBalls(balls));
  // With 15 balls the caption also reads "Full 90 strip", but that row has just been hidden.
  text("stripLab", balls == 75   ? QStringLiteral("Strip of 3")
                   : balls == 30 ? QStringLiteral("Strip of 2")
                                 : QStringLiteral("Full 90 strip"));
  text("printCap", bingoPrintCap());
  text("ticketHelp", bingoTicketHelp());
  hide("mark", paperOnly);
  text("callHelp",
       QStringLiteral("No is quiet. Voice Numbers and Voice Bingo Slang call the numbers and say who won."));
  // Dab, auto call and arrange act on a phone's card, which paper-only play lacks. addToStart
  // sends false for them in that case, so the hidden rows and the request agree.
  hide("dab", paperOnly);
  hide("autoCall", paperOnly);
  hide("arrange", paperOnly);
  text("autoHelp",
       paperOnly
           ? QStringLiteral("Paper tickets have no phone card, so auto dab, auto call, and auto arrange stay off.")
           : QStringLiteral("A phone cannot change these. They stay off until you turn them on."));
  // The buttons are marked from the stored choice and not from the press, so a choice made in
  // another way shows correctly too. An empty voice counts as off.
  markPicks(_ballButtons, QStringLiteral("ball-"), QString::number(balls));
  markPicks(_voiceButtons, QStringLiteral("voice-"), _callMode.isEmpty() ? QStringLiteral("off") : _callMode);
  layoutEvent();
  // The flag is cleared before the live pane is refreshed, so it guards the layout alone.
  _bingoLayout = false;
  if (_kind == QLatin1String("bingo")) refreshBingoLive();
}
