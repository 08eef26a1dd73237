// The bingo booth: the Numbers, Live, Players, Prizes, Tickets, Calling and
// Auto panes, their rows shown or hidden as the DJ's choices ask, the live
// pane painted from every poll, the number board, and the bingo buttons.
// The event pane and the game packs live in GamesBingoEvent.cpp.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/games/GamesCommon.h"
#include "booth/games/GamesFiles.h"
#include "booth/games/GamesTab.h"
#include "booth/games/GamesTickets.h"
#include "platform/DataDir.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>
#include <algorithm>

namespace {

int Balls(qint64 n) { return n == 15 || n == 30 || n == 75 || n == 90 ? static_cast<int>(n) : 90; }
bool StripBalls(int balls) { return balls == 30 || balls == 75 || balls == 90; }

// After a tap on a ticket flag's Yes or No ("keep.<flag>|yes"), the flags a Yes makes impossible go off.
void ExcludeTicketFlags(MacBoothController& booth, const QString& ident) {
  const QString flag = ident.section(QLatin1Char('|'), 0, 0).mid(5);
  if (booth.kept(flag))
    for (const QString& off : MacTicketFlagsOff(flag)) booth.setYn(QStringLiteral("keep.") + off, false);
}

}  // namespace

// ----- The number board -----------------------------------------------------------------------

MacBingoBoard::MacBingoBoard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bingo-board"));
  setMinimumHeight(64);
  setMaximumHeight(140);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MacBingoBoard::setBalls(int balls) {
  _balls = balls;
  update();
}
void MacBingoBoard::setLast(int last) {
  _last = last;
  update();
}
void MacBingoBoard::setCalled(const QSet<int>& called) {
  _called = called;
  update();
}

std::array<int, 2> MacBingoBoard::gridFor(int balls) {
  switch (balls) {
    case 15: return {5, 3};
    case 30: return {10, 3};
    case 75: return {15, 5};
    default: return {10, 9};
  }
}

QRectF MacBingoBoard::cellRect(int k) const {
  const int count = Balls(_balls);
  const auto [cols, rows] = gridFor(count);
  const double w = width(), h = height();
  double cell = std::min(std::max(w - 3.0 * (cols + 1), 1.0) / cols, std::max(h - 3.0 * (rows + 1), 1.0) / rows);
  cell = std::clamp(cell, 12.0, 28.0);
  const double left = std::max(0.0, (w - (cols * cell + 3.0 * (cols - 1))) / 2);
  const double top = std::max(0.0, (h - (rows * cell + 3.0 * (rows - 1))) / 2);
  const int i = k - 1;
  return QRectF(left + (i % cols) * (cell + 3), top + (i / cols) * (cell + 3), cell, cell);
}

QFont MacBingoBoard::numberFont() const {
  const double cell = cellRect(1).width();
  QFont f = font();
  f.setWeight(QFont::DemiBold);
  // Sized in pixels against the cell (itself in pixels), then made smaller
  // while the widest number of the board would touch the cell's edges.
  const QString widest = Balls(_balls) >= 10 ? QStringLiteral("88") : QStringLiteral("8");
  for (int px = std::clamp(static_cast<int>(0.5 * cell), 6, 16); px >= 6; --px) {
    f.setPixelSize(px);
    const QFontMetricsF m(f);
    if (m.horizontalAdvance(widest) <= cell - 2 && m.height() <= cell) break;
  }
  return f;
}

void MacBingoBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(16, 16, 22));
  p.setFont(numberFont());
  const int count = Balls(_balls);
  for (int k = 1; k <= count; ++k) {
    const QRectF r = cellRect(k);
    const bool last = _last > 0 && k == _last;
    const bool called = _called.contains(k);
    p.fillRect(r, last ? QColor(255, 122, 24) : called ? QColor(250, 204, 21) : QColor(42, 42, 54));
    p.setPen(last || called ? QColor(20, 16, 8) : QColor(170, 170, 184));
    p.drawText(r, Qt::AlignCenter, QString::number(k));
  }
}

// ----- Panes ----------------------------------------------------------------------------------

QWidget* MacBoothController::bingoBit(const QString& name, QWidget* view) {
  if (!name.isEmpty() && view) _bingoBits.insert(name, view);
  return view;
}

MacBtn* MacBoothController::bingoPick(const QString& title, const QString& ident, QList<MacBtn*>* bag) {
  MacBtn* b = act(title, ident);
  if (bag) *bag << b;
  return b;
}

void MacBoothController::markPicks(const QList<MacBtn*>& bag, const QString& prefix, const QString& value) {
  for (MacBtn* b : bag) b->setOn(b->objectName() == prefix + value);
}

QWidget* MacBoothController::bingoNotes(QPlainTextEdit** out, int height) {
  QPlainTextEdit* text = nullptr;
  QWidget* view = noteScroll(&text, false);
  text->setFixedHeight(height);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (out) *out = text;
  return view;
}

void MacBoothController::buildBingoPanes() {
  // 1. Flags and pop-ups the start request reads, placed nowhere.
  auto* hiddenHost = new QWidget;
  hiddenHost->hide();
  auto* hiddenBox = new QVBoxLayout(hiddenHost);
  for (QWidget* hidden : {flagRow(QStringLiteral("showNow"), QStringLiteral("Show the number now"), true),
                          flagRow(QStringLiteral("showPlayed"), QStringLiteral("Show numbers already called"), false),
                          flagRow(QStringLiteral("speak"), QStringLiteral("Speak the wins"), true)})
    hiddenBox->addWidget(hidden);
  QComboBox* balls = popNamed(QStringLiteral("balls"), {"15", "30", "75", "90"}, {"15", "30", "75", "90"});
  balls->setCurrentIndex(3);
  QComboBox* voice =
      popNamed(QStringLiteral("callMode"), {QStringLiteral("Off"), QStringLiteral("Numbers"), QStringLiteral("Slang")},
               {"off", "numbers", "slang"});
  voice->setCurrentIndex(0);
  hiddenBox->addWidget(balls);
  hiddenBox->addWidget(voice);

  // 2. Help labels.
  for (const char* name : {"numbersHelp", "ticketHelp", "callHelp", "autoHelp", "eventOff", "eventHelp"})
    bingoBit(QString::fromLatin1(name), MacOneLine(QString()));
  MacSetCaption(qobject_cast<QLabel*>(_bingoBits.value(QStringLiteral("eventOff"))),
                QStringLiteral("Turn Event on. Games, Setup new game, and Game Pack stay in this tab. Pay, tickets, "
                               "and prizes for the night are set here."));
  QLabel* stripLab = label(QStringLiteral("Full 90 strip"));
  bingoBit(QStringLiteral("stripLab"), stripLab);
  bingoBit(QStringLiteral("printCap"), label(QString()));

  // 3. The panes.
  _ballButtons.clear();
  _voiceButtons.clear();
  QList<QWidget*> ballRow;
  for (const char* n : {"15", "30", "75", "90"})
    ballRow << bingoPick(QString::fromLatin1(n), QStringLiteral("ball-%1").arg(QLatin1String(n)), &_ballButtons);
  putQuizPane(QStringLiteral("bingo.numbers"),
              {label(QStringLiteral("Amount of bingo card numbers")), row(ballRow),
               flagRow(QStringLiteral("host"), QStringLiteral("No timer"), false),
               bingoBit(QStringLiteral("lobby"),
                        sliderRow(QStringLiteral("bingoLobby"), QStringLiteral("Join time (min)"), 1, 30, 2)),
               bingoBit(QStringLiteral("autoSec"),
                        sliderRow(QStringLiteral("autoSec"), QStringLiteral("Next number (sec)"), 0, 20, 5)),
               flagRow(QStringLiteral("callHand"), QStringLiteral("Call by hand"), false),
               _bingoBits.value(QStringLiteral("numbersHelp")), hiddenHost});

  auto* live = new QLabel;
  live->setFont(MacFont(15, QFont::DemiBold));
  live->setObjectName(QStringLiteral("bingo-live"));
  MacSetCaption(live, QStringLiteral("No number yet."));
  _bingoLive = live;
  auto* board = new MacBingoBoard;
  board->setBalls(90);
  _bingoBoard = board;
  QLabel* saleCode = label(QString());
  saleCode->setObjectName(QStringLiteral("dyn"));
  bingoBit(QStringLiteral("saleCode"), saleCode);
  _liveNext = act(QStringLiteral("Call next number"), QStringLiteral("bingo-next"));
  _liveCall = act(QStringLiteral("Call 1 line"), QStringLiteral("manual-claim"));
  _liveOk = act(QStringLiteral("Claim verified"), QStringLiteral("bingo-verified"));
  _liveBad = act(QStringLiteral("False claim"), QStringLiteral("bingo-false"));
  putQuizPane(
      QStringLiteral("bingo.live"),
      {bingoBit(QStringLiteral("liveNextGame"), act(QStringLiteral("Start next game"), "event-next")), live, board,
       bingoBit(QStringLiteral("sale"),
                row({act(QStringLiteral("Generate ticket"), QStringLiteral("sell-ticket")), saleCode})),
       bingoBit(QStringLiteral("saleStrip"), act(QStringLiteral("Generate strip"), QStringLiteral("sell-strip"))),
       _liveNext, _liveCall, row({_liveOk, _liveBad})});

  QPlainTextEdit* people = nullptr;
  QWidget* peopleView = bingoNotes(&people, 200);
  _bingoPeople = people;
  QLineEdit* voter = gField(QStringLiteral("bingoVoter"), QString());
  voter->setPlaceholderText(QStringLiteral("Player name"));
  people->setPlainText(QStringLiteral("No players yet."));
  putQuizPane(QStringLiteral("bingo.players"),
              {label(QStringLiteral("Right-click a player to kick them. Type their name and tap Kick.")), peopleView,
               row({voter, act(QStringLiteral("Kick"), QStringLiteral("bingo-kick"))})});

  putQuizPane(QStringLiteral("bingo.prizes"),
              {flagRow(QStringLiteral("line"), QStringLiteral("One line prize"), true),
               gField(QStringLiteral("prizeLine"), QString()),
               flagRow(QStringLiteral("two"), QStringLiteral("Two line prize"), true),
               gField(QStringLiteral("prizeTwo"), QString()),
               flagRow(QStringLiteral("house"), QStringLiteral("Full house prize"), true),
               gField(QStringLiteral("prizeHouse"), QString()),
               label(QStringLiteral("Type a prize under each line. Leave one blank for a fun round."))});

  QLineEdit* print = narrow(QStringLiteral("bingoPrint"), QStringLiteral("1"), 48);
  print->setPlaceholderText(QStringLiteral("How many"));
  putQuizPane(
      QStringLiteral("bingo.tickets"),
      {bingoBit(QStringLiteral("paper"), flagRow(QStringLiteral("paper"), QStringLiteral("Paper tickets"), false)),
       bingoBit(QStringLiteral("paperCall"),
                flagRow(QStringLiteral("phoneCall"), QStringLiteral("Call on the phone"), true)),
       bingoBit(QStringLiteral("mixed"),
                flagRow(QStringLiteral("mixed"), QStringLiteral("Mixed - Paper and TAVRO Bingo Tickets"), false)),
       bingoBit(QStringLiteral("pay"), flagRow(QStringLiteral("pay"), QStringLiteral("Pay for a ticket"), false)),
       bingoBit(QStringLiteral("singles"), MacLeading(countLine(QStringLiteral("Single tickets"), "bingoSingles"))),
       bingoBit(QStringLiteral("strips"), MacLeading(countLineView(stripLab, QStringLiteral("bingoStrips")))),
       MacLeading(row({print, sizedAct(QStringLiteral("Print tickets"), QStringLiteral("bingo-tickets-pdf"), 148)})),
       _bingoBits.value(QStringLiteral("printCap")), _bingoBits.value(QStringLiteral("ticketHelp"))});

  QList<QWidget*> voiceRow;
  voiceRow << bingoPick(QStringLiteral("No"), QStringLiteral("voice-off"), &_voiceButtons)
           << bingoPick(QStringLiteral("Voice Numbers"), QStringLiteral("voice-numbers"), &_voiceButtons)
           << bingoPick(QStringLiteral("Voice Bingo Slang"), QStringLiteral("voice-slang"), &_voiceButtons);
  putQuizPane(QStringLiteral("bingo.calling"),
              {flagRow(QStringLiteral("recent"), QStringLiteral("Recent numbers"), false),
               bingoBit(QStringLiteral("mark"),
                        flagRow(QStringLiteral("markCalled"), QStringLiteral("Highlight called"), true)),
               row(voiceRow), _bingoBits.value(QStringLiteral("callHelp"))});
  putQuizPane(
      QStringLiteral("bingo.auto"),
      {bingoBit(QStringLiteral("dab"), flagRow(QStringLiteral("autoDab"), QStringLiteral("Auto dab"), false)),
       bingoBit(QStringLiteral("autoCall"), flagRow(QStringLiteral("autoCall"), QStringLiteral("Auto call"), false)),
       bingoBit(QStringLiteral("arrange"),
                flagRow(QStringLiteral("autoArrange"), QStringLiteral("Auto arrange"), false)),
       _bingoBits.value(QStringLiteral("autoHelp"))});
  buildEventPane();

  // Taps on the bingo flags lay the panes out again.
  for (MacBtn* b : _ynButtons)
    if (b->objectName().startsWith(QLatin1String("keep.")))
      connect(b, &QAbstractButton::clicked, this, [this, b] {
        ExcludeTicketFlags(*this, b->objectName());
        if (gameKind() == QLatin1String("bingo")) layoutBingo();
      });
  layoutBingo();
}

void MacBoothController::syncBingoPops() {
  const int balls = Balls(_ballsPick);
  if (QComboBox* pop = _pops.value(QStringLiteral("balls"))) {
    const int at = pop->findData(QString::number(balls), kItemIdRole);
    if (at >= 0) pop->setCurrentIndex(at);
  }
  if (QComboBox* pop = _pops.value(QStringLiteral("callMode"))) {
    const int at = pop->findData(_callMode.isEmpty() ? QStringLiteral("off") : _callMode, kItemIdRole);
    if (at >= 0) pop->setCurrentIndex(at);
  }
}

QString MacBoothController::bingoPrintCap() const {
  switch (_ballsPick) {
    case 15: return QStringLiteral("15 numbers · single tickets · max 1,816,214,400");
    case 30: return QStringLiteral("30 numbers · strip of 2 covers 1-30 · max 5,191,778,592,000");
    case 75: return QStringLiteral("75 numbers · strip of 3 covers 1-75 · max 552,446,474,061,128,648,601,600,000");
    default: return QStringLiteral("90 numbers · strip of 6 covers 1-90 · max 817,687,046,204,481,600,000");
  }
}

QString MacBoothController::bingoTicketHelp() const {
  const bool paper = kept(QStringLiteral("paper")), mixed = kept(QStringLiteral("mixed")),
             pay = kept(QStringLiteral("pay")), phone = kept(QStringLiteral("phoneCall"));
  const int balls = Balls(_ballsPick);
  const bool singlesOnly = !StripBalls(balls);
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
  if (mixed)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets, and that many full 90 strips, when "
        "they join. On Live, call the open prize for a paper ticket.");
  if (pay) return QStringLiteral("After Start, Generate ticket. They type that number and get that card.");
  if (paper && phone)
    return QStringLiteral(
        "No card on the phone. On Live, press the prize that is open, then Claim verified or False "
        "claim. Their phone can call it too.");
  if (paper)
    return QStringLiteral(
        "No card on the phone. On Live, press the prize that is open, then Claim verified or False "
        "claim.");
  if (singlesOnly) return QStringLiteral("0 means none. Each phone gets that many single tickets when they join.");
  if (balls == 75)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets when they join, and that many "
        "strips. A strip is 3 cards.");
  if (balls == 30)
    return QStringLiteral(
        "0 means none. Each phone gets that many single tickets when they join, and that many "
        "strips. A strip is 2 cards.");
  return QStringLiteral(
      "0 means none. Each phone gets that many single tickets when they join, and that many full 90 "
      "strips. A strip is 6 cards, with every number from 1 to 90 once.");
}

void MacBoothController::layoutBingo() {
  if (_bingoLayout || !_bingoLive) return;
  _bingoLayout = true;
  syncBingoPops();
  const bool paper = kept(QStringLiteral("paper")), mixed = kept(QStringLiteral("mixed")),
             pay = kept(QStringLiteral("pay")), host = kept(QStringLiteral("host")),
             hand = kept(QStringLiteral("callHand"));
  const int balls = Balls(_ballsPick);
  const bool paperOnly = paper && !mixed;
  auto hide = [this](const char* name, bool hidden) {
    if (QWidget* w = _bingoBits.value(QString::fromLatin1(name))) w->setHidden(hidden);
  };
  auto text = [this](const char* name, const QString& english) {
    MacSetCaption(qobject_cast<QLabel*>(_bingoBits.value(QString::fromLatin1(name))), english);
  };
  hide("lobby", host);
  hide("autoSec", hand);
  text("numbersHelp", hand ? QStringLiteral("Call by hand is on. You press Call next number.")
                           : QStringLiteral("15, 30, 75, or 90. Next number is the seconds between calls. Call by hand "
                                            "sits under it."));
  hide("paper", mixed);
  hide("paperCall", !paperOnly);
  hide("mixed", paperOnly);
  hide("pay", paperOnly);
  hide("singles", pay || paperOnly);
  hide("strips", pay || paperOnly || !StripBalls(balls));
  text("stripLab", balls == 75   ? QStringLiteral("Strip of 3")
                   : balls == 30 ? QStringLiteral("Strip of 2")
                                 : QStringLiteral("Full 90 strip"));
  text("printCap", bingoPrintCap());
  text("ticketHelp", bingoTicketHelp());
  hide("mark", paperOnly);
  text("callHelp",
       QStringLiteral("No is quiet. Voice Numbers and Voice Bingo Slang call the numbers and say who won."));
  hide("dab", paperOnly);
  hide("autoCall", paperOnly);
  hide("arrange", paperOnly);
  text("autoHelp",
       paperOnly
           ? QStringLiteral("Paper tickets have no phone card, so auto dab, auto call, and auto arrange stay off.")
           : QStringLiteral("A phone cannot change these. They stay off until you turn them on."));
  markPicks(_ballButtons, QStringLiteral("ball-"), QString::number(balls));
  markPicks(_voiceButtons, QStringLiteral("voice-"), _callMode.isEmpty() ? QStringLiteral("off") : _callMode);
  layoutEvent();
  _bingoLayout = false;
  if (gameKind() == QLatin1String("bingo")) refreshBingoLive();
}

void MacBoothController::refreshBingoLive() {
  auto* liveLabel = qobject_cast<QLabel*>(_bingoLive);
  if (!liveLabel) return;
  const QJsonObject game = MacObj(_state, "game");
  const bool bingo = MacText(game, "kind") == QLatin1String("bingo");
  const bool live = bingo && (MacFlag(game, "active") || MacFlag(_state, "gameActive"));
  const int last = static_cast<int>(std::clamp<qint64>(MacWhole(game.value(QStringLiteral("lastCall"))), -1, 1000));
  const qint64 serverBalls = MacWhole(game.value(QStringLiteral("balls")));
  const int balls = StripBalls(static_cast<int>(serverBalls)) || serverBalls == 15 ? static_cast<int>(serverBalls)
                                                                                   : Balls(_ballsPick);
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
    liveLabel->setProperty("macEng", QVariant());
  }
  if (auto* board = dynamic_cast<MacBingoBoard*>(_bingoBoard)) {
    if (board->balls() != balls) board->setBalls(balls);
    if (board->last() != (bingo ? last : 0)) board->setLast(bingo ? last : 0);
    if (board->called() != (bingo ? called : QSet<int>())) board->setCalled(bingo ? called : QSet<int>());
  }
  if (_bingoPeople && !_bingoPeople->hasFocus()) {
    QStringList lines;
    for (const QJsonValue& v : MacArr(game, "roster")) {
      if (!v.isObject()) continue;
      const qint64 tickets = MacWhole(v.toObject().value(QStringLiteral("tickets")));
      lines << QStringLiteral("%1    %2 %3")
                   .arg(MacText(v.toObject(), "name"))
                   .arg(tickets)
                   .arg(MacPhrase(lang, tickets == 1 ? QStringLiteral("ticket") : QStringLiteral("tickets")));
    }
    MacSetViewText(_bingoPeople, lines.isEmpty() ? MacPhrase(lang, QStringLiteral("No players yet."))
                                                 : lines.join(QLatin1Char('\n')));
  }
  const bool paperMode = live && (MacOnValue(game.value(QStringLiteral("physicalTickets"))) ||
                                  MacOnValue(game.value(QStringLiteral("manualCall"))) ||
                                  MacOnValue(game.value(QStringLiteral("mixedTickets"))));
  const int claims = static_cast<int>(MacArr(game, "claimsWaiting").size());
  const QString stage = MacText(game, "openStage");
  if (_liveCall) {
    const QString title = stage == QLatin1String("twoline") ? QStringLiteral("Call 2 lines")
                          : stage == QLatin1String("house") ? QStringLiteral("Call full house")
                          : !stage.isEmpty()                ? QStringLiteral("Call 1 line")
                                                            : QStringLiteral("No prize open");
    if (MacEnglishKey(_liveCall, "macEng") != title) MacSetTitle(_liveCall, title);
    _liveCall->setHidden(claims > 0 || !paperMode);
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
  if (QWidget* w = _bingoBits.value(QStringLiteral("sale"))) w->setHidden(!open);
  if (QWidget* w = _bingoBits.value(QStringLiteral("saleStrip"))) w->setHidden(!open || pass || !StripBalls(balls));
  if (auto* code = qobject_cast<QLabel*>(_bingoBits.value(QStringLiteral("saleCode")))) {
    const QString latest = MacText(sale, "latest");
    MacSetLabel(code, !latest.isEmpty() ? QStringLiteral("%1  %2").arg(MacPhrase(lang, "Latest ticket"), latest)
                      : pass ? MacPhrase(lang, QStringLiteral("Generate Game Pack Code is the one code for the whole "
                                                              "event. They type it once."))
                             : MacPhrase(lang, QStringLiteral("Generate ticket is 1.")));
  }
  const bool wait = MacOnValue(game.value(QStringLiteral("eventWait")));
  for (const char* name : {"eventNext", "liveNextGame"})
    if (QWidget* w = _bingoBits.value(QString::fromLatin1(name))) w->setHidden(!wait);
  const QString next = MacText(game, "eventNext");
  auto* help = qobject_cast<QLabel*>(_bingoBits.value(QStringLiteral("eventHelp")));
  if (wait && !next.isEmpty() && help && _eventPane == 0 && kept(QStringLiteral("event"))) {
    MacSetLabel(help, MacPhrase(lang, QStringLiteral("Next game is %1. Press Start next game.")).arg(next));
    help->setProperty("macEng", QVariant());
  }
}

// ----- Buttons --------------------------------------------------------------------------------

bool MacBoothController::bingoAct(const QString& ident) {
  auto numberAfter = [&ident](const char* prefix) { return MacLeadingInt(ident.mid(int(strlen(prefix)))); };
  if (ident.startsWith(QLatin1String("ball-"))) {
    const int n = numberAfter("ball-");
    if (n == 15 || n == 30 || n == 75 || n == 90) _ballsPick = n;
    layoutBingo();
    return true;
  }
  if (ident.startsWith(QLatin1String("voice-"))) {
    _callMode = ident.mid(6);
    layoutBingo();
    return true;
  }
  if (eventAct(ident)) return true;
  if (ident == QLatin1String("bingo-next")) {
    _gamesTab->nextGame(nullptr);
    return true;
  }
  if (ident == QLatin1String("bingo-verified")) {
    _gamesTab->confirmClaim(nullptr);
    return true;
  }
  if (ident == QLatin1String("bingo-false")) {
    _gamesTab->falseClaim(nullptr);
    return true;
  }
  if (ident == QLatin1String("bingo-kick")) {
    const QString name = fieldText(QStringLiteral("bingoVoter"));
    if (name.isEmpty()) {
      showGameText(QStringLiteral("Type a player's name."));
    } else {
      postGame({{"action", ident}, {"voter", name}, {"name", name}}, QStringLiteral("Kicked."));
    }
    return true;
  }
  if (ident == QLatin1String("bingo-tickets-pdf")) {
    const int count = std::max(MacLeadingInt(fieldText(QStringLiteral("bingoPrint"))), 1);
    showGameText(QStringLiteral("Printing tickets…"));
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"),
        QJsonObject {{"action", ident}, {"count", count}, {"balls", Balls(_ballsPick)}},
        [this](const std::optional<QJsonObject>& reply) { openTicketsReply(reply); });
    return true;
  }
  if (ident == QLatin1String("sell-ticket") || ident == QLatin1String("sell-strip")) {
    api(QStringLiteral("POST"), QStringLiteral("/api/game-action"), QJsonObject {{"action", ident}},
        [this](const std::optional<QJsonObject>& reply) {
          const QString sold = MacSoldTicketLine(reply);
          if (!sold.isEmpty() && _gameStatus) return _gameStatus->setText(sold);
          showGameReply(reply, QStringLiteral("Sent."));
        });
    return true;
  }
  return false;
}

void MacBoothController::openTicketsReply(const std::optional<QJsonObject>& reply) {
  if (!reply || !MacStr(reply->value(QStringLiteral("error"))).isEmpty() ||
      !reply->value(QStringLiteral("ok")).toBool())
    return showGameReply(reply, QStringLiteral("Printing tickets…"));
  if (!MacOpenTicketsPdf(MacStr(reply->value(QStringLiteral("file")))))
    return showGameText(QStringLiteral("That tickets file is not a PDF in the wall's folder."));
  const qint64 count = MacWhole(reply->value(QStringLiteral("count")));
  if (count > 0 && _gameStatus) {
    MacSetLabel(_gameStatus, MacPhrase(MacAppliedLang(), QStringLiteral("Printed %1 tickets.")).arg(count));
    _gameStatus->setProperty("macEng", QVariant());
  } else {
    showGameText(QStringLiteral("Printed the tickets."));
  }
}
