// The Games page: the kind picker, the pane host that stacks every game pane,
// the shared action buttons, and the chrome that follows the polled state
// (which buttons show, their titles, the hint). The booth keeps no memory of
// a started game: every decision below is taken again from the last
// /api/state reply, so a game started elsewhere gets the same buttons.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

namespace {

// One entry of the kind picker. The id becomes the button's object name, which gameTab stores as
// _gameKind, so it has to be spelled like the keys in panesForKind, HintFor and NextTitleFor. The
// title is only the English button text.
struct KindDef {
  const char* id;
  const char* title;
};
// The order shows on the page: the first entry starts lit, the first five fill the upper picker
// row and the other four the lower one. Quiz being first also fits the "quiz" fallback used while
// _gameKind is empty.
constexpr KindDef kKinds[] = {{"quiz", "Pub Quiz"},     {"bingo", "Bingo"},         {"musicbingo", "Music Bingo"},
                              {"wheel", "Prize wheel"}, {"horserace", "Race Game"}, {"touch", "Touch"},
                              {"place", "Geo Guesser"}, {"boxes", "Open the Box"},  {"raffle", "Raffle"}};

// A kind without an entry, such as quiz, gives an empty string. syncGameChrome then hides the hint
// line, so the hint of the kind picked before does not stay on screen.
const char* HintFor(const QString& kind) {
  static const QHash<QString, const char*> hints {
      {"bingo", "Guests tick numbers themselves. First claim pauses. Confirm or False claim."},
      {"boxes", "One player. Start makes a 5-digit code. They type it on their phone."},
      {"horserace", "They join, then pick a runner. Green means they picked. Remove anyone you do not want."},
      {"musicbingo", "Play, Tickets, Build, Songs. Build a list first, then Start when ready."},
      {"place", "Build the photos first, check them, then start."},
      {"raffle", "Left number to right number is that ticket. + adds another. Slips calls the whole group."},
      {"touch",
       "Nobody joins. The game sits in a square. The buttons sit beside it. A loss shows the score, then the next "
       "round."},
      {"wheel", "DJ-only. Type prizes, spin on the mic. Guests watch the TV."}};
  return hints.value(kind, "");
}

// Kinds without an entry fall back to "Next question". Touch and horserace do so too, but
// syncGameChrome keeps Next hidden for them, and raffle never asks because syncRaffleChrome
// handles its button.
QString NextTitleFor(const QString& kind) {
  static const QHash<QString, QString> titles {{"bingo", "Call next number"},    {"boxes", "Show offer"},
                                               {"musicbingo", "Play next clip"}, {"place", "Next place"},
                                               {"quiz", "Next question"},        {"wheel", "Spin wheel"}};
  return titles.value(kind, QStringLiteral("Next question"));
}

// Gives null for a null widget, a widget without a layout, or a layout that is not a box. Callers
// use that null as the sign to leave the row alone.
QBoxLayout* BoxOf(QWidget* w) { return w ? qobject_cast<QBoxLayout*>(w->layout()) : nullptr; }

// Takes every view out of a row's layout and deletes the old pane buttons.
void EmptyRow(QWidget* row) { MacEmptyBox(row); }

// The layout may already hold widgets: setLayout makes them children of the new widget, which owns
// the layout from then on. So the layout passed in must not belong to another widget yet.
QWidget* Stack(QBoxLayout* layout, const QString& ident) {
  auto* w = new QWidget;
  w->setObjectName(ident);
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  return w;
}

}  // namespace

// ----- Shared helpers of the Games files --------------------------------------------------------

int MacLeadingInt(const QString& text) {
  // Skips leading spaces, takes one optional sign, then reads ASCII digits up to the first other
  // character. " 12ab" gives 12, "-7" gives -7, and text without a number at its front gives 0.
  int i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  qint64 value = 0;
  while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
    // The cap is one above INT_MAX so that INT_MIN stays reachable: "-2147483648" builds up
    // 2147483648 and is negated afterwards. Capping at each digit also keeps the qint64 from
    // overflowing however long the digit run is. The final clamp brings a positive 2147483648 back
    // to INT_MAX.
    value = std::min<qint64>(value * 10 + (text.at(i).unicode() - '0'), qint64(INT_MAX) + 1);
    ++i;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// n counts UTF-16 units, as QString::size() does, not visible characters. The cut falls on the
// last grapheme boundary at or before n, so an emoji or an accented letter is not split. Two emoji
// of two units each with n = 3 have boundaries at 2 and 4, so just the first is kept. A first
// grapheme longer than n leaves an empty string.
QString MacCutGraphemes(const QString& text, int n) {
  if (n <= 0) return {};
  if (text.size() <= n) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int cut = 0;
  for (int at = finder.toNextBoundary(); at > 0 && at <= n; at = finder.toNextBoundary()) cut = at;
  return text.left(cut);
}

// An index outside 0 to 11 gives entry 2, Gold, so the caller gets a usable colour in every case.
// The table is static, which keeps the returned reference valid. The hex text and the three
// numbers state the same colour and must change together: #E11D48 is 225, 29, 72.
const MacRaffleColour& MacRafflePalette(int index) {
  static const MacRaffleColour palette[12] = {
      {"Red", "#E11D48", 225, 29, 72},     {"Blue", "#2563EB", 37, 99, 235},  {"Gold", "#EAB308", 234, 179, 8},
      {"Yellow", "#FACC15", 250, 204, 21}, {"Green", "#16A34A", 22, 163, 74}, {"Purple", "#7C3AED", 124, 58, 237},
      {"Orange", "#EA580C", 234, 88, 12},  {"Pink", "#DB2777", 219, 39, 119}, {"Teal", "#0D9488", 13, 148, 136},
      {"White", "#F8FAFC", 248, 250, 252}, {"Navy", "#1E3A8A", 30, 58, 138},  {"Brown", "#92400E", 146, 64, 14}};
  return palette[index >= 0 && index < 12 ? index : 2];
}

QLabel* MacOneLine(const QString& text) {
  auto* l = new MacLineLabel(text);
  l->setFont(MacFont(13));
  // Plain text keeps Qt from reading tags inside a status line as markup.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(false);
  // With an Ignored width the layout may make the line narrower than its text, so a long message
  // cannot push the page wider.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, MacTextWhite());
  l->setPalette(pal);
  return l;
}

// gameSlide translates this title itself, so it needs the English source and not a tooltip that
// may already be in another language. The tooltip is used just when no English was stored; a null
// slider gives an empty string.
QString MacSliderTitle(const QSlider* slider) {
  if (!slider) return {};
  const QString english = MacEnglishKey(slider, "macEngTip");
  return english.isEmpty() ? slider->toolTip() : english;
}

// Keeps the English on the label as "macEng" next to the translated text on display, so the source
// can be found again in whatever language is applied. Callers must pass English; a translated
// string would be stored as the key.
void MacSetCaption(QLabel* label, const QString& english) {
  if (!label) return;
  label->setProperty("macEng", english);
  MacSetLabel(label, MacPhrase(MacAppliedLang(), english));
}

// Changes the visible line and nothing else. syncGameChrome reads its paused signals from _state,
// so a text written here does not switch any button.
void MacBoothController::showGameText(const QString& english) { MacSetCaption(_gameStatus, english); }

// ----- The page -----------------------------------------------------------------------------

void MacBoothController::buildGames() {
  // 1. Kind picker.
  _gameKindButtons.clear();
  int index = 0;
  for (const KindDef& k : kKinds) {
    MacBtn* b = button(QString::fromUtf8(k.title), &MacBoothController::gameTab);
    b->setObjectName(QString::fromLatin1(k.id));
    b->setOn(index++ == 0);
    _gameKindButtons << b;
  }

  // 2. Touch game pop-up (the touch pane places it).
  _touchPick = new QComboBox;
  _touchPick->setFont(MacFont(13));
  const char* touchItems[][2] = {{"Snake", "snake"}, {"Pong", "pong"}, {"Breakout", "break"}};
  for (const auto& item : touchItems) {
    _touchPick->addItem(QString::fromLatin1(item[0]));
    // The id is stored beside the shown title because one cannot be derived from the other:
    // Breakout has the id "break".
    _touchPick->setItemData(_touchPick->count() - 1, QString::fromLatin1(item[1]), kItemIdRole);
  }
  _touchPick->setCurrentIndex(0);

  // 3. Every pane.
  primeGameControls();

  // 4. Text lines.
  _gameHint =
      MacOneLine(QStringLiteral("The big highlight hides. Chat and QR stay. Play-for-fun - you give the prize."));
  // Starts empty, and syncGameChrome hides this line for as long as its text is empty.
  _gameBuildStatus = MacOneLine(QString());
  _gameStatus = MacOneLine(QStringLiteral("No game running."));

  // 5. Pane host: every pane in the same place, one shown at a time.
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("flex"));
  MacLetGrow(host, 180);
  auto* grid = new QGridLayout(host);
  grid->setContentsMargins(0, 0, 0, 0);
  // The panes must all be in _gamePanes by now; one inserted later would not be added to this
  // grid. Sorting gives one fixed stacking order whatever order keys() returns.
  QStringList ids = _gamePanes.keys();
  ids.sort();
  for (const QString& id : ids) {
    QWidget* pane = _gamePanes.value(id);
    // All panes start hidden; showGamePane, called at the end of this build, reveals the one whose
    // key matches the current kind and pane.
    pane->hide();
    grid->addWidget(pane, 0, 0);
  }

  // 6. Pane selector rows.
  QWidget* first = row({});
  first->setObjectName(QStringLiteral("game-panes"));
  QWidget* second = row({});
  second->setObjectName(QStringLiteral("game-panes-2"));
  second->hide();
  auto* selectors = new QVBoxLayout;
  selectors->setSpacing(4);
  selectors->addWidget(first);
  selectors->addWidget(second);
  QWidget* paneHost = Stack(selectors, QStringLiteral("game-pane-host"));

  // 7. Shared action buttons.
  _gameBegin = button(QStringLiteral("Begin game"), &MacBoothController::beginGame);
  _gameBegin->setObjectName(QStringLiteral("game-begin"));
  // Begin, Pause, Next and End start hidden and leave Start alone in the row. syncGameChrome then
  // decides on each of them from the polled state.
  _gameBegin->hide();
  _gameStart = button(QStringLiteral("Start Game"), &MacBoothController::startGame);
  _gameStart->setObjectName(QStringLiteral("game-start"));
  _gameStart->setOnColor(MacRgb(18, 148, 82));
  _gameStart->setInkColor(MacRgb(236, 255, 244));
  _gameStart->setEdgeColor(MacRgb(96, 214, 150));
  _gameStart->setOn(true);
  _gamePause = button(QStringLiteral("Pause game"), &MacBoothController::pauseGame);
  _gamePause->setObjectName(QStringLiteral("pause"));
  _gamePause->hide();
  _gameNext = button(QStringLiteral("Next / Call / Spin"), &MacBoothController::nextGame);
  _gameNext->setObjectName(QStringLiteral("game-next"));
  _gameNext->hide();
  MacBtn* end = button(QStringLiteral("End game early"), &MacBoothController::endGame);
  end->setObjectName(QStringLiteral("game-end"));
  end->setOnColor(MacRgb(176, 42, 46));
  end->setInkColor(MacRgb(255, 236, 232));
  end->setEdgeColor(MacRgb(230, 110, 104));
  end->setOn(true);
  end->hide();
  QWidget* actions = row({_gameBegin, _gameStart, _gamePause, _gameNext, end});
  actions->setObjectName(QStringLiteral("game-actions"));

  // 8. Touch layout holder.
  auto* halfLayout = new QHBoxLayout;
  halfLayout->setSpacing(8);
  QWidget* half = Stack(halfLayout, QStringLiteral("touch-half"));
  half->hide();
  auto* touchLayout = new QVBoxLayout;
  touchLayout->setSpacing(8);
  touchLayout->addWidget(half);
  QWidget* touch = Stack(touchLayout, QStringLiteral("touch-actions"));
  touch->hide();

  // 9. Claim buttons.
  MacBtn* ok = button(QStringLiteral("Confirm claim"), &MacBoothController::confirmClaim);
  ok->setObjectName(QStringLiteral("claim-ok"));
  ok->setEnabled(false);
  MacBtn* bad = button(QStringLiteral("False claim"), &MacBoothController::falseClaim);
  bad->setObjectName(QStringLiteral("claim-bad"));
  bad->setEnabled(false);
  QWidget* claims = row({ok, bad});
  claims->setObjectName(QStringLiteral("game-claims"));
  claims->hide();

  // 10. The page.
  QLabel* heading = label(QStringLiteral("Pub games"));
  heading->setFont(MacFont(17, QFont::Bold));
  QList<QWidget*> kindRow1, kindRow2;
  for (int i = 0; i < _gameKindButtons.size(); ++i) (i < 5 ? kindRow1 : kindRow2) << _gameKindButtons.at(i);
  QWidget* page = pageFill({heading, row(kindRow1), row(kindRow2), paneHost, _musicSale, _gameHint, host,
                            _gameBuildStatus, actions, touch, claims, _gameStatus});
  // 11. Page spacing.
  if (auto* stack = qobject_cast<QBoxLayout*>(page->layout())) {
    stack->setSpacing(4);
    stack->setContentsMargins(8, 4, 8, 4);
  }
  // The page has to be registered before showGamePane runs, because that method and syncGameChrome
  // look up the selector rows, End and the claim row through _pages.
  _pages.insert(QStringLiteral("games"), page);

  // 12. The current pane.
  showGamePane();
}

// Runs the pane builders, which fill _gamePanes and _sliderCaps, so it must come before the pane
// host is stacked. The raffle setup is loaded after its pane is built and before its tickets are
// laid out. The captions are renamed last, when all are known; gameSlide still finds them because
// it looks them up by the slider's name. touchMin is left out since its value 0 reads "Open", a
// word that does get translated.
void MacBoothController::primeGameControls() {
  buildQuizPanes();
  buildBingoPanes();
  buildMusicPanes();
  buildWheelPane();
  buildRacePanes();
  buildTouchPane();
  buildPlacePanes();
  buildBoxPanes();
  buildRafflePane();
  loadRaffleSetup();
  layoutRaffleTickets();
  // The value captions show numbers, which no language changes.
  for (auto it = _sliderCaps.constBegin(); it != _sliderCaps.constEnd(); ++it)
    if (it.key() != QLatin1String("touchMin")) it.value()->setObjectName(QStringLiteral("dyn"));
}

// ----- Pane containers ----------------------------------------------------------------------

MacFillScroll* MacPaneScroll(QWidget* doc) {
  // The scroll area takes ownership of doc and resizes it to its own width. There is no horizontal
  // bar, so a view that cannot shrink to the pane width would be cut off.
  auto* scroll = new MacFillScroll;
  scroll->setWidget(doc);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  // Must follow setWidget, because QScrollArea switches the widget's background filling on when it
  // takes it. Set earlier, this would be undone and the page background would not show through.
  doc->setAutoFillBackground(false);
  return scroll;
}

// Removes and deletes what the host's box layout holds, and does nothing for a null host or
// another kind of layout. Callers must drop their own pointers to those widgets, as showGamePane
// does with _gamePaneButtons.
void MacEmptyBox(QWidget* host) {
  auto* box = host ? qobject_cast<QBoxLayout*>(host->layout()) : nullptr;
  if (!box) return;
  // takeAt hands the item over to the caller, hence the delete below. Index 0 is right on each
  // pass because the remaining items move up. A spacer has no widget and loses only its item.
  while (QLayoutItem* item = box->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the window at once; deleted once the event that may be its own click ends.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
}

// Unlike TopColumn, this does not skip null views and adds no stretch at the end, so spare height
// is shared out among the views.
QWidget* MacColumn(const QList<QWidget*>& views, int spacing) {
  auto* w = new QWidget;
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  for (QWidget* v : views) box->addWidget(v);
  return w;
}

namespace {

// A column of views from the top, as wide as the pane; hidden views take no room.
QWidget* TopColumn(const QList<QWidget*>& views, const QMargins& margins, bool buttonsHug) {
  auto* doc = new QWidget;
  auto* stack = new QVBoxLayout(doc);
  stack->setSpacing(8);
  stack->setContentsMargins(margins);
  for (QWidget* v : views) {
    // Null entries are skipped, so a caller may list a view that was not made.
    if (!v) continue;
    const bool hug = buttonsHug && qobject_cast<MacBtn*>(v);
    // Left alignment keeps a button at its own width, while an empty alignment lets a view fill
    // the whole column.
    stack->addWidget(v, 0, hug ? Qt::AlignLeft : Qt::Alignment());
  }
  // The stretch takes the spare height, which keeps the views together at the top of a tall pane.
  stack->addStretch(1);
  return doc;
}

}  // namespace

// The id must have the form kind.pane, for example "bingo.numbers", because showGamePane builds
// that key to choose what to show. A pane stored under any other key stays hidden.
void MacBoothController::putTopPane(const QString& id, const QList<QWidget*>& views) {
  _gamePanes.insert(id, MacPaneScroll(TopColumn(views, QMargins(10, 10, 10, 10), false)));
}

// Starts from the box pageBox makes and clears the alignment of its items, so they fill the width.
// The stretch is added after that loop, which therefore never meets the new spacer. A box with
// another kind of layout is stored as it came.
void MacBoothController::putPane(const QString& name, const QList<QWidget*>& views) {
  QWidget* box = pageBox(views);
  if (auto* stack = qobject_cast<QBoxLayout*>(box->layout())) {
    // Every view but a lone caption spreads across the box.
    for (int i = 0; i < stack->count(); ++i) stack->setAlignment(stack->itemAt(i)->widget(), Qt::Alignment());
    stack->addStretch(1);
  }
  _gamePanes.insert(name, MacPaneScroll(box));
}

// Differs from putTopPane in its margins, with 16 at the bottom, and in letting buttons keep their
// own width at the left.
void MacBoothController::putPlacePane(const QString& name, const QList<QWidget*>& views) {
  _gamePanes.insert(name, MacPaneScroll(TopColumn(views, QMargins(8, 4, 8, 16), true)));
}

// ----- Pane switching ------------------------------------------------------------------------

QStringList MacBoothController::panesForKind(const QString& kind) {
  // The order matters twice: it is the order of the selector buttons, and the first name is the
  // pane showGamePane falls back to. For bingo the first three names fill the upper row and the
  // other five the lower one.
  static const QHash<QString, QStringList> panes {
      {"quiz", {"play", "rounds", "build", "players"}},
      {"bingo", {"numbers", "live", "players", "prizes", "tickets", "calling", "auto", "event"}},
      {"musicbingo", {"play", "tickets", "build", "songs", "live", "players"}},
      {"wheel", {"play"}},
      {"horserace", {"play", "runners"}},
      {"touch", {"play"}},
      {"place", {"play", "build", "setup"}},
      {"boxes", {"settings", "prizes", "live"}},
      {"raffle", {"play"}}};
  const QString k = kind.isEmpty() ? QStringLiteral("quiz") : kind;
  return panes.value(k, {QStringLiteral("play")});
}

QString MacBoothController::paneTitle(const QString& pane) {
  static const QHash<QString, QString> titles {
      {"auto", "Auto"},     {"build", "Build"},     {"calling", "Calling"}, {"event", "Event Setup"},
      {"live", "Live"},     {"numbers", "Numbers"}, {"play", "Play"},       {"players", "Players / Teams"},
      {"prizes", "Prizes"}, {"rounds", "Rounds"},   {"runners", "Runners"}, {"settings", "Settings"},
      {"setup", "Setup"},   {"songs", "Songs"},     {"tickets", "Tickets"}};
  // An id without a title is shown as it stands, so a new pane still gets a readable button.
  return titles.value(pane, pane);
}

void MacBoothController::fillPaneRow(QWidget* row, const QStringList& names, bool bingo) {
  QBoxLayout* box = BoxOf(row);
  if (!box) return;
  EmptyRow(row);
  // The row is shown again here as well, which matters after the wheel has hidden it.
  row->setHidden(names.isEmpty());
  const bool equal = (bingo && !names.isEmpty()) || !bingo;
  for (const QString& id : names) {
    // The shared title is "Players / Teams". Bingo and music bingo shorten it to "Players", which
    // leaves the long form to the quiz.
    const bool players = id == QLatin1String("players") && (bingo || _gameKind == QLatin1String("musicbingo"));
    MacBtn* b = button(QString(), &MacBoothController::gamePaneTap);
    MacSetTitle(b, players ? QStringLiteral("Players") : paneTitle(id));
    b->setObjectName(id);
    b->setStrip(true);
    // Takes the lit button from _gamePane, so the caller must have settled that value before
    // filling the row.
    b->setOn(id == _gamePane);
    b->setSizePolicy(equal ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->addWidget(b, equal ? 1 : 0);
    _gamePaneButtons << b;
  }
}

// The common path for changes of kind or pane. It settles _gamePane, rebuilds the selector rows,
// shows the matching pane, lets the kind's own code update, and then updates the shared buttons.
// It may be called again without a change; the selector buttons are simply remade.
void MacBoothController::showGamePane() {
  const QString kind = _gameKind.isEmpty() ? QStringLiteral("quiz") : _gameKind;
  const QStringList panes = panesForKind(kind);
  // Corrects a pane the kind does not have. gameTab asks for "play", which bingo lacks, so picking
  // bingo lands on "numbers".
  if (!panes.contains(_gamePane)) _gamePane = panes.isEmpty() ? QStringLiteral("play") : panes.first();

  QWidget* page = _pages.value(QStringLiteral("games"));
  QWidget* first = findId(QStringLiteral("game-panes"), page);
  QWidget* second = findId(QStringLiteral("game-panes-2"), page);
  // The refill below deletes the old buttons, so their pointers are dropped first. For the wheel
  // the old buttons stay in the hidden rows until the next refill, but this list no longer names
  // them.
  _gamePaneButtons.clear();
  if (kind == QLatin1String("wheel")) {
    if (BoxOf(first)) first->hide();
    if (BoxOf(second)) second->hide();
  } else if (kind == QLatin1String("bingo")) {
    fillPaneRow(first, panes.mid(0, 3), true);
    fillPaneRow(second, panes.mid(3), true);
  } else if (BoxOf(first)) {
    // After bingo the second row still holds five buttons. The other kinds use the first row
    // alone, so the second is emptied and hidden.
    if (BoxOf(second)) {
      EmptyRow(second);
      second->hide();
    }
    fillPaneRow(first, panes, false);
  }

  const QString key = QStringLiteral("%1.%2").arg(kind, _gamePane.isEmpty() ? QStringLiteral("play") : _gamePane);
  // Visits all panes and leaves exactly the matching one showing. A key with no entry in
  // _gamePanes would leave the host blank.
  for (auto it = _gamePanes.constBegin(); it != _gamePanes.constEnd(); ++it) it.value()->setHidden(it.key() != key);

  if (kind == QLatin1String("bingo")) {
    // Bingo goes back to the top on each call, not only when its pane changes.
    if (auto* scroll = qobject_cast<QScrollArea*>(_gamePanes.value(key))) scroll->verticalScrollBar()->setValue(0);
    layoutBingo();
  }
  if (_musicSale) syncMusicBooth();
  if (kind == QLatin1String("touch") && _touchHelp) MacSetCaption(_touchHelp, touchHelpText());
  if (kind == QLatin1String("quiz")) {
    applyQuizChrome();
    applyQuizBuild();
  }
  layoutTouchActions();
  // Goes last, so the buttons are judged after the pane, the kind's own views and the touch layout
  // are in place.
  syncGameChrome();
}

void MacBoothController::gameTab(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  _gameKind = ident.isEmpty() ? QStringLiteral("quiz") : ident;
  _gamePane = QStringLiteral("play");
  if (_gameKind == QLatin1String("boxes")) {
    // Boxes has no "play" pane. It opens on "live" when the last state shows a running boxes game,
    // wherever that was started, and on "settings" otherwise.
    const QJsonObject game = MacObj(_state, "game");
    const bool live = MacFlag(_state, "gameActive") && MacText(game, "kind") == QLatin1String("boxes");
    _gamePane = live ? QStringLiteral("live") : QStringLiteral("settings");
    _boxWasLive = live;
  }
  for (MacBtn* b : _gameKindButtons) b->setOn(b == sender);
  showGamePane();
}

void MacBoothController::gamePaneTap(QWidget* sender) {
  // The name is copied first because showGamePane takes the tapped button out of its row and
  // schedules its deletion. The sender should not be used after that call.
  const QString ident = sender ? sender->objectName() : QString();
  _gamePane = ident.isEmpty() ? QStringLiteral("play") : ident;
  showGamePane();
  // The token is fetched on a tap that opens Setup, not each time showGamePane runs.
  if (_gameKind == QLatin1String("place") && _gamePane == QLatin1String("setup")) loadPlaceToken();
}

// ----- Live chrome ---------------------------------------------------------------------------

void MacBoothController::syncGameChrome() {
  const QString kind = _gameKind.isEmpty() ? QStringLiteral("quiz") : _gameKind;
  const QJsonObject game = MacObj(_state, "game");
  const QString running = MacText(game, "kind");
  const QString phase = MacText(game, "phase");
  const QString boxPhase = MacText(MacObj(game, "box"), "phase");
  // anyGame means a game of any kind is running; ours means it is the kind picked on this page.
  // With bingo running and quiz picked, anyGame is true and ours false, so Start, Begin, Pause,
  // Next and End are all hidden.
  const bool anyGame = MacFlag(_state, "gameActive") && !running.isEmpty();
  const bool ours = anyGame && running == kind;
  const bool canBegin =
      ours && MacFlag(game, "hostStart") && (phase == QLatin1String("lobby") || phase == QLatin1String("intro"));
  const bool boxesContinue =
      ours && kind == QLatin1String("boxes") &&
      (boxPhase == QLatin1String("join") || boxPhase == QLatin1String("choose") || boxPhase == QLatin1String("ready"));
  const bool musicContinue = ours && kind == QLatin1String("musicbingo") && MacFlag(game, "musicContinue");
  // A waiting bingo event keeps End available even though no bingo game counts as running yet.
  const bool eventWaits = MacFlag(game, "eventWait") && kind == QLatin1String("bingo");
  // The paused signals of this state: its own status text, never the line's
  // text of an earlier poll or one the booth wrote itself.
  const QString status = MacText(_state, "gameStatus");
  const bool paused =
      MacFlag(game, "paused") || status.contains(QLatin1String("PAUSED")) || status.contains(QLatin1String("CLAIM"));
  // These kinds have no Next button here, and waiting claims neither lock their Pause nor open the
  // claim row.
  const bool freeKind =
      kind == QLatin1String("touch") || kind == QLatin1String("boxes") || kind == QLatin1String("horserace");
  const bool pauseAllowed = MacArr(game, "claimsWaiting").isEmpty() || freeKind;
  const bool noNext = freeKind || kind == QLatin1String("bingo");
  const bool joining = (kind == QLatin1String("bingo") || kind == QLatin1String("musicbingo")) &&
                       (phase == QLatin1String("lobby") || phase == QLatin1String("teams"));
  const bool spinning = kind == QLatin1String("wheel") && phase == QLatin1String("spinning");
  // Accepts a flag sent as a boolean, as a number other than 0, or as the string "1". Anything
  // else, a missing key included, counts as off.
  auto on = [&](const char* key) {
    const QJsonValue v = game.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : v.isDouble() ? v.toDouble() != 0 : MacStr(v) == QLatin1String("1");
  };
  const bool paperCalls =
      kind == QLatin1String("bingo") && (on("physicalTickets") || on("manualCall") || on("mixedTickets"));

  // 1-2. Hint and build line.
  if (_gameHint) {
    const QString hint = QString::fromUtf8(HintFor(kind));
    if (!hint.isEmpty()) MacSetCaption(_gameHint, hint);
    _gameHint->setHidden(hint.isEmpty());
  }
  if (_gameBuildStatus) _gameBuildStatus->setHidden(_gameBuildStatus->text().isEmpty());
  // 3. Begin.
  if (_gameBegin) _gameBegin->setHidden(!canBegin);
  // 4. Start (or Continue).
  if (_gameStart) {
    // Start is hidden while any game runs, unless it can serve as Continue.
    _gameStart->setHidden(anyGame && !boxesContinue && !musicContinue);
    MacSetTitle(_gameStart,
                boxesContinue || musicContinue ? QStringLiteral("Continue game") : QStringLiteral("Start Game"));
    // A boxes game in "join" or "choose" shows "Continue game" greyed out; it can be pressed once
    // the box phase is "ready". Music bingo's Continue is enabled as soon as it shows.
    _gameStart->setEnabled(!anyGame || musicContinue || (ours && boxPhase == QLatin1String("ready")));
  }
  // 5. Pause (or Resume), titled and chosen from the same value.
  _pauseShowsResume = paused;
  if (_gamePause) {
    _gamePause->setHidden(!ours || kind == QLatin1String("raffle") || kind == QLatin1String("wheel"));
    MacSetTitle(_gamePause, paused ? QStringLiteral("Resume game") : QStringLiteral("Pause game"));
    // Pause stays visible but locked while claims wait, so the claim has to be settled through the
    // claim row first.
    _gamePause->setEnabled(ours && pauseAllowed);
  }
  QWidget* page = _pages.value(QStringLiteral("games"));
  // 6. End.
  QWidget* end = findId(QStringLiteral("game-end"), page);
  if (end) {
    end->setHidden(!(ours || eventWaits));
    end->setEnabled(ours || eventWaits);
  }
  // 7. Next.
  if (_gameNext) {
    _gameNext->setHidden(noNext || !ours);
    if (kind == QLatin1String("raffle")) {
      syncRaffleChrome();
    } else {
      const QString title = NextTitleFor(kind);
      // Compares the stored English, not the shown text, so a translated title is not set again on
      // every poll.
      if (MacEnglishKey(_gameNext, "macEng") != title) MacSetTitle(_gameNext, title);
      // Clears the colours and lit state, so nothing special set for another kind stays on this
      // shared button.
      _gameNext->setOnColor(std::nullopt);
      _gameNext->setInkColor(std::nullopt);
      _gameNext->setOn(false);
      // A status containing "CLAIM" counts as paused, so Next is also locked while a claim is
      // being settled. It stays locked during music bingo's lobby and teams phases and while the
      // wheel spins.
      _gameNext->setEnabled(ours && !paused && !joining && !spinning);
    }
  }
  // 8. Claim row.
  if (QWidget* claims = findId(QStringLiteral("game-claims"), page)) claims->setHidden(pauseAllowed || paperCalls);
  // 9. Wheel.
  syncWheelChrome();
  // 10. Touch.
  QWidget* half = findId(QStringLiteral("touch-half"), page);
  if (BoxOf(half) && kind == QLatin1String("touch")) {
    // isHidden() reports the button's own flag. isVisible() would also be false whenever the whole
    // page is out of view, which would wrongly hide this holder.
    const bool pauseHidden = !_gamePause || _gamePause->isHidden();
    const bool endHidden = end && end->isHidden();
    half->setHidden(pauseHidden && endHidden);
  }
}

// ----- Slider action -------------------------------------------------------------------------

void MacBoothController::gameSlide(QWidget* sender) {
  auto* slider = qobject_cast<QSlider*>(sender);
  if (!slider) return;
  const QString ident = slider->objectName();
  QLabel* caption = _sliderCaps.value(ident);
  if (!caption) return;
  // sliderPosition() follows the handle during a drag, even with tracking off, when value()
  // changes only on release.
  const int v = slider->sliderPosition();
  if (ident == QLatin1String("touchMin"))
    MacSetCaption(caption, v == 0 ? QStringLiteral("Open") : QString::number(v));
  else if (ident == QLatin1String("raffleSec") || ident == QLatin1String("raffleSlip"))
    MacSetLabel(caption, QStringLiteral("%1 %2").arg(MacPhrase(MacAppliedLang(), MacSliderTitle(slider))).arg(v));
  else
    MacSetLabel(caption, QString::number(v));

  if (ident == QLatin1String("quizRounds") || ident == QLatin1String("quizAmt")) {
    // Both quiz sliders clear the layout signature before the two quiz updates run, so the order
    // here matters.
    _quizLayoutSig.clear();
    applyQuizChrome();
    applyQuizBuild();
  }
  if (ident == QLatin1String("horses")) paintHorseFaces();
  if (ident == QLatin1String("songCount") && _musicTicketMax) syncMusicBooth();
  if (ident == QLatin1String("boxCount")) layoutBoxPrizes();
  static const QStringList boxSliders {"boxCount", "offerEvery", "pickSec", "openSec", "popSec", "offerSec", "boxWait"};
  // The setup is saved on each reported move of these sliders; there is no separate save step.
  // boxCount has already redrawn its prizes above.
  if (boxSliders.contains(ident)) saveBoxSetup();
  if (ident == QLatin1String("spinSec")) saveWheelSetup();
  if (ident == QLatin1String("raffleSec") || ident == QLatin1String("raffleSlip")) saveRaffleSetup();
}
