/*
 * Runs the Games page: one kind of game is picked, its panes appear in a common host, and the
 * shared buttons post start and action requests. Games are registered through addGame before
 * buildGames, which lays their views into the page once. A change of kind or pane updates _kind or
 * _pane and goes through showGamePane, which shows the pane, places the buttons and repaints them.
 * A polled state enters at syncGamesFromState, is kept in _state and handed to the games, and then
 * settles which buttons show, what they say and whether they can be pressed.
 */
#include "booth/games/GamesTab.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesCommon.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

struct KindDef {
  const char* id;
  const char* title;
};
// The id serves as the button's object name, as the key that finds the owning game and as the kind
// in the start request, so it must match what the games return from kinds(). The order here is the
// order of the buttons.
constexpr KindDef kKinds[] = {{"quiz", "Pub Quiz"},     {"bingo", "Bingo"},         {"musicbingo", "Music Bingo"},
                              {"wheel", "Prize wheel"}, {"horserace", "Race Game"}, {"touch", "Touch"},
                              {"place", "Geo Guesser"}, {"boxes", "Open the Box"},  {"raffle", "Raffle"}};

// A kind without an entry, such as quiz, gets an empty text, and syncGameChrome then hides the
// hint line.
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

// Used only when the owning game gives no look of its own for the Next button. A kind without an
// entry gets "Next question"; for touch and horserace that never shows, as their Next button stays
// hidden.
QString NextTitleFor(const QString& kind) {
  static const QHash<QString, QString> titles {{"bingo", "Call next number"},    {"boxes", "Show offer"},
                                               {"musicbingo", "Play next clip"}, {"place", "Next place"},
                                               {"quiz", "Next question"},        {"wheel", "Spin wheel"}};
  return titles.value(kind, QStringLiteral("Next question"));
}

QBoxLayout* BoxOf(QWidget* w) { return w ? qobject_cast<QBoxLayout*>(w->layout()) : nullptr; }

QWidget* Stack(QBoxLayout* layout, const QString& ident) {
  auto* w = new QWidget;
  w->setObjectName(ident);
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  return w;
}

// Puts views into a stack, in order (taken out of wherever they were).
void FillStack(QWidget* stack, const QList<QWidget*>& views) {
  // Deleting a layout item does not delete its widget, so the shared buttons survive being moved.
  // A view that still sits in another stack is taken out of it by addWidget, which also gives it
  // its new parent.
  QBoxLayout* box = BoxOf(stack);
  if (!box) return;
  while (QLayoutItem* item = box->takeAt(0)) delete item;
  for (QWidget* v : views)
    if (v) box->addWidget(v, 1);
}

}  // namespace

MacGamesTab::MacGamesTab(const MacPaneDoors& doors, QObject* parent) : MacPane(doors, parent) {}

MacGamesTab::~MacGamesTab() = default;

// The tab becomes the game's parent and so deletes it. The order of these calls is the order in
// which games are shown, synced and asked about a start. The wantsPane handler also passes on
// which game asked, because gameWantsPane ignores those that are not on show.
void MacGamesTab::addGame(MacGamePane* game) {
  if (!game) return;
  game->setParent(this);
  _games << game;
  QObject::connect(game, &MacGamePane::wantsPane, this,
                   [this, game](const QString& pane) { gameWantsPane(game, pane); });
  QObject::connect(game, &MacGamePane::chromeChanged, this, &MacGamesTab::syncGameChrome);
  QObject::connect(game, &MacGamePane::wantsShared, this, &MacGamesTab::sharedButton);
}

MacPaneDoors MacGamesTab::gameDoors() const {
  // The games get the tab's own voice in place of the one the tab was given, so what they say
  // lands on the tab's status line. The cast is needed because this method is const while the
  // games must be able to speak.
  MacPaneDoors doors {&link(), const_cast<MacLineVoice*>(&_gameVoice), &lists()};
  return doors;
}

MacBoothVoice& MacGamesTab::gameVoice() { return _gameVoice; }

// An empty _kind, as before the first pick, counts as the quiz. Read the kind through this method,
// not from the field.
QString MacGamesTab::kind() const { return _kind.isEmpty() ? QStringLiteral("quiz") : _kind; }

// The first registered game that lists the kind wins; a kind that no game lists gives null, which
// callers have to check.
MacGamePane* MacGamesTab::owner(const QString& kind) const {
  for (MacGamePane* g : _games)
    if (g->kinds().contains(kind)) return g;
  return nullptr;
}

QStringList MacGamesTab::panesForKind(const QString& kind) const {
  // A kind without a game still has one pane, "play", so the page always has something to select.
  const QString k = kind.isEmpty() ? QStringLiteral("quiz") : kind;
  MacGamePane* game = owner(k);
  return game ? game->panes(k) : QStringList {QStringLiteral("play")};
}

QString MacGamesTab::paneTitle(const QString& pane) {
  static const QHash<QString, QString> titles {
      {"auto", "Auto"},     {"build", "Build"},     {"calling", "Calling"}, {"event", "Event Setup"},
      {"live", "Live"},     {"numbers", "Numbers"}, {"play", "Play"},       {"players", "Players / Teams"},
      {"prizes", "Prizes"}, {"rounds", "Rounds"},   {"runners", "Runners"}, {"settings", "Settings"},
      {"setup", "Setup"},   {"songs", "Songs"},     {"tickets", "Tickets"}};
  return titles.value(pane, pane);
}

QWidget* MacGamesTab::paneView(const QString& key) const {
  // The key is the kind, a dot and the pane: "bingo.auto" splits into "bingo" and "auto". Only the
  // first dot divides, so a pane name may contain more.
  const QString kind = key.section(QLatin1Char('.'), 0, 0);
  MacGamePane* game = owner(kind);
  return game ? game->paneView(kind, key.section(QLatin1Char('.'), 1)) : nullptr;
}

QHash<QString, QWidget*> MacGamesTab::paneViews() const {
  QHash<QString, QWidget*> views;
  for (MacGamePane* g : _games)
    for (const QString& kind : g->kinds())
      for (const QString& pane : g->panes(kind))
        if (QWidget* v = g->paneView(kind, pane)) views.insert(QStringLiteral("%1.%2").arg(kind, pane), v);
  return views;
}

QString MacGamesTab::paneKeyOf(const QWidget* control) const {
  // Looks for the pane view that contains the control. The view itself is not its own ancestor, so
  // passing a pane view gives an empty key unless it lies within another one. Where several keys
  // share one view, the hash order decides which is returned.
  const QHash<QString, QWidget*> views = paneViews();
  for (auto it = views.constBegin(); it != views.constEnd(); ++it)
    if (it.value()->isAncestorOf(control)) return it.key();
  return {};
}

// ----- The page -----------------------------------------------------------------------------

QWidget* MacGamesTab::buildGames() {
  // 1. Kind picker.
  int index = 0;
  for (const KindDef& k : kKinds) {
    MacBtn* b = button(QString::fromUtf8(k.title), &MacGamesTab::gameTab);
    b->setObjectName(QString::fromLatin1(k.id));
    // Only the first button starts lit. That is the quiz, which matches what kind() returns while
    // _kind is empty.
    b->setOn(index++ == 0);
    _kindButtons << b;
  }

  // 2. Text lines (the status line first: the games speak on it while they build).
  _status = MacOneLine(QStringLiteral("No game running."));
  _gameVoice.setLine(_status);
  _hint = MacOneLine(QStringLiteral("The big highlight hides. Chat and QR stay. Play-for-fun - you give the prize."));
  _buildStatus = MacOneLine(QString());

  // 3. Pane host: every game in the same place, one shown at a time.
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("flex"));
  MacLetGrow(host, 180);
  auto* grid = new QGridLayout(host);
  grid->setContentsMargins(0, 0, 0, 0);
  QList<QWidget*> banners;
  for (MacGamePane* game : _games) {
    QWidget* v = game->view();
    // All the views share one grid cell, so each starts hidden and waits for showGamePane to call
    // its game.
    v->hide();
    grid->addWidget(v, 0, 0);
    if (QWidget* banner = game->banner()) banners << banner;
  }

  // 4. Pane selector rows.
  _paneRow1 = MacRowOf({});
  _paneRow1->setObjectName(QStringLiteral("game-panes"));
  _paneRow2 = MacRowOf({});
  _paneRow2->setObjectName(QStringLiteral("game-panes-2"));
  _paneRow2->hide();
  auto* selectors = new QVBoxLayout;
  selectors->setSpacing(4);
  selectors->addWidget(_paneRow1);
  selectors->addWidget(_paneRow2);
  QWidget* paneHost = Stack(selectors, QStringLiteral("game-pane-host"));

  // 5. Shared action buttons.
  _begin = button(QStringLiteral("Begin game"), &MacGamesTab::beginGame);
  _begin->setObjectName(QStringLiteral("game-begin"));
  _begin->hide();
  _start = button(QStringLiteral("Start Game"), &MacGamesTab::startGame);
  _start->setObjectName(QStringLiteral("game-start"));
  _start->setOnColor(MacRgb(18, 148, 82));
  _start->setInkColor(MacRgb(236, 255, 244));
  _start->setEdgeColor(MacRgb(96, 214, 150));
  _start->setOn(true);
  _pause = button(QStringLiteral("Pause game"), &MacGamesTab::pauseGame);
  _pause->setObjectName(QStringLiteral("pause"));
  _pause->hide();
  _next = button(QStringLiteral("Next / Call / Spin"), &MacGamesTab::nextGame);
  _next->setObjectName(QStringLiteral("game-next"));
  _next->hide();
  _end = button(QStringLiteral("End game early"), &MacGamesTab::endGame);
  _end->setObjectName(QStringLiteral("game-end"));
  _end->setOnColor(MacRgb(176, 42, 46));
  _end->setInkColor(MacRgb(255, 236, 232));
  _end->setEdgeColor(MacRgb(230, 110, 104));
  _end->setOn(true);
  _end->hide();
  _actions = MacRowOf({_begin, _start, _pause, _next, _end});
  _actions->setObjectName(QStringLiteral("game-actions"));

  // 6. The touch games' column of buttons beside the game.
  auto* halfLayout = new QHBoxLayout;
  halfLayout->setSpacing(8);
  _touchHalf = Stack(halfLayout, QStringLiteral("touch-half"));
  _touchHalf->hide();
  auto* touchLayout = new QVBoxLayout;
  touchLayout->setSpacing(8);
  touchLayout->addWidget(_touchHalf);
  _touchColumn = Stack(touchLayout, QStringLiteral("touch-actions"));
  _touchColumn->hide();

  // 7. Claim buttons.
  _claimOk = button(QStringLiteral("Confirm claim"), &MacGamesTab::confirmClaim);
  _claimOk->setObjectName(QStringLiteral("claim-ok"));
  // Both claim buttons stay disabled until a polled state brings a claim with a voter to answer.
  _claimOk->setEnabled(false);
  _claimBad = button(QStringLiteral("False claim"), &MacGamesTab::falseClaim);
  _claimBad->setObjectName(QStringLiteral("claim-bad"));
  _claimBad->setEnabled(false);
  _claims = MacRowOf({_claimOk, _claimBad});
  _claims->setObjectName(QStringLiteral("game-claims"));
  _claims->hide();

  // 8. The page.
  QLabel* heading = MacLabel(QStringLiteral("Pub games"));
  heading->setFont(MacFont(17, QFont::Bold));
  QList<QWidget*> kindRow1, kindRow2;
  // Indexes 0 to 4 fill the first row, quiz to horserace, and 5 to 8 the second, touch to raffle.
  for (int i = 0; i < _kindButtons.size(); ++i) (i < 5 ? kindRow1 : kindRow2) << _kindButtons.at(i);
  QList<QWidget*> views {heading, MacRowOf(kindRow1), MacRowOf(kindRow2), paneHost};
  views << banners;
  views << QList<QWidget*> {_hint, host, _buildStatus, _actions, _touchColumn, _claims, _status};
  // _page has to be set before the showGamePane call below, which returns at once while there is
  // no page.
  _page = MacPageFill(views);
  if (auto* stack = qobject_cast<QBoxLayout*>(_page->layout())) {
    stack->setSpacing(4);
    stack->setContentsMargins(8, 4, 8, 4);
  }

  // 9. The current pane.
  showGamePane();
  return _page;
}

// ----- Pane switching ------------------------------------------------------------------------

void MacGamesTab::fillPaneRow(QWidget* row, const QStringList& names, bool bingo) {
  QBoxLayout* box = BoxOf(row);
  if (!box) return;
  MacEmptyBox(row);
  row->setHidden(names.isEmpty());
  const bool equal = (bingo && !names.isEmpty()) || !bingo;
  for (const QString& id : names) {
    // Bingo and music bingo have no teams in this title; other kinds show the longer "Players /
    // Teams".
    const bool players = id == QLatin1String("players") && (bingo || kind() == QLatin1String("musicbingo"));
    MacBtn* b = button(QString(), &MacGamesTab::gamePaneTap);
    MacSetTitle(b, players ? QStringLiteral("Players") : paneTitle(id));
    b->setObjectName(id);
    b->setStrip(true);
    b->setOn(id == _pane);
    // With the Ignored policy and a stretch of 1 the buttons share the row equally, however long
    // their titles are.
    b->setSizePolicy(equal ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->addWidget(b, equal ? 1 : 0);
    _paneButtons << b;
  }
}

void MacGamesTab::showGamePane() {
  if (!_page) return;
  const QString kind = this->kind();
  const QStringList panes = panesForKind(kind);
  // A pane the picked kind does not have falls back to its first pane, or to "play" when the list
  // is empty. Callers can therefore set _pane without checking it.
  if (!panes.contains(_pane)) _pane = panes.isEmpty() ? QStringLiteral("play") : panes.first();

  // fillPaneRow appends to this list for both rows, so it is cleared once here and not in the
  // filling.
  _paneButtons.clear();
  if (kind == QLatin1String("wheel")) {
    _paneRow1->hide();
    _paneRow2->hide();
  } else if (kind == QLatin1String("bingo")) {
    // Bingo spreads its panes over two rows: five panes would give three and two. With three or
    // fewer the second list is empty and fillPaneRow hides that row.
    fillPaneRow(_paneRow1, panes.mid(0, 3), true);
    fillPaneRow(_paneRow2, panes.mid(3), true);
  } else {
    MacEmptyBox(_paneRow2);
    _paneRow2->hide();
    fillPaneRow(_paneRow1, panes, false);
  }

  // Every game is called, not just the owner, because their views lie on top of one another and
  // those not picked must learn of the change too.
  for (MacGamePane* game : _games) game->show(kind, _pane.isEmpty() ? QStringLiteral("play") : _pane);
  // The layout comes first: it shows the touch half row unconditionally, and syncGameChrome then
  // hides it again if neither Pause nor End is visible.
  layoutTouchActions();
  syncGameChrome();
}

void MacGamesTab::showPane(const QString& pane) {
  _pane = pane.isEmpty() ? QStringLiteral("play") : pane;
  showGamePane();
}

void MacGamesTab::gameWantsPane(MacGamePane* game, const QString& pane) {
  // A game may only switch panes while its own kind is picked. Asking for the pane already open
  // does nothing, which also stops a game that asks again while being shown from going round in
  // circles.
  if (game != owner(kind()) || _pane == pane) return;
  showPane(pane);
}

void MacGamesTab::gameTab(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  _kind = ident.isEmpty() ? QStringLiteral("quiz") : ident;
  MacGamePane* game = owner(_kind);
  // The game picks the pane to open for its kind; showGamePane corrects the choice if it is not in
  // the kind's list.
  _pane = game ? game->pickPane(_kind) : QStringLiteral("play");
  for (MacBtn* b : _kindButtons) b->setOn(b == sender);
  showGamePane();
}

void MacGamesTab::gamePaneTap(QWidget* sender) {
  const QString ident = sender ? sender->objectName() : QString();
  showPane(ident);
  // Only a tap reports paneOpened; a switch made through showPane does not. The call passes _pane
  // and not the tapped name, because showGamePane may have replaced it.
  if (MacGamePane* game = owner(kind())) game->paneOpened(kind(), _pane);
}

// Moves the one set of shared buttons between the action row and the touch column. There are no
// duplicates, so their titles, colours and enabled state carry over.
void MacGamesTab::layoutTouchActions() {
  if (!_actions) return;
  auto holds = [](QWidget* stack, QWidget* v) { return stack->layout()->indexOf(v) >= 0; };
  auto clearSpans = [this] {
    // Gives each widened view back the horizontal policy that span stored in its property, then
    // forgets it, so the next change of layout starts afresh.
    for (QWidget* v : _touchSpans)
      if (v)
        v->setSizePolicy(static_cast<QSizePolicy::Policy>(v->property("macSpanPolicy").toInt()),
                         v->sizePolicy().verticalPolicy());
    _touchSpans.clear();
  };
  // As wide as the column: the view takes its full width until the tie is
  // cleared, which gives it back its own way of sizing.
  auto span = [this](QWidget* view) {
    view->setProperty("macSpanPolicy", static_cast<int>(view->sizePolicy().horizontalPolicy()));
    view->setSizePolicy(QSizePolicy::Expanding, view->sizePolicy().verticalPolicy());
    _touchSpans << view;
  };
  if (kind() == QLatin1String("touch")) {
    // This runs at every polled state, so the buttons are moved only if they are not in place yet.
    // Begin and Pause stand for the two stacks that the touch layout fills.
    if (!(holds(_touchColumn, _begin) && holds(_touchHalf, _pause))) {
      clearSpans();
      FillStack(_touchColumn, {_begin, _start, _touchHalf});
      FillStack(_touchHalf, {_pause, _end});
      // Next has no place in the touch layout; it waits alone in the hidden action row.
      FillStack(_actions, {_next});
      span(_begin);
      span(_start);
      span(_touchHalf);
    }
    _actions->hide();
    _touchColumn->show();
    _touchHalf->show();
    _next->hide();
  } else {
    if (!(holds(_actions, _begin) && holds(_actions, _pause))) {
      clearSpans();
      FillStack(_actions, {_begin, _start, _pause, _next, _end});
      FillStack(_touchHalf, {});
      // The emptied half row stays in the column, so it keeps its parent until touch is picked
      // again.
      FillStack(_touchColumn, {_touchHalf});
    }
    _actions->show();
    _touchColumn->hide();
  }
}

// ----- Live chrome ---------------------------------------------------------------------------

void MacGamesTab::syncGameChrome() {
  if (!_page) return;
  const QString kind = this->kind();
  const QJsonObject game = MacObj(_state, "game");
  const QString running = MacText(game, "kind");
  const QString phase = MacText(game, "phase");
  const QString boxPhase = MacText(MacObj(game, "box"), "phase");
  // anyGame means that some game runs, ours that it is the picked kind. With bingo running and the
  // raffle picked, anyGame is true and ours false: Start is hidden because a game runs, and Pause,
  // End and Next are hidden because it is not this one.
  const bool anyGame = MacFlag(_state, "gameActive") && !running.isEmpty();
  const bool ours = anyGame && running == kind;
  const bool canBegin =
      ours && MacFlag(game, "hostStart") && (phase == QLatin1String("lobby") || phase == QLatin1String("intro"));
  const bool boxesContinue =
      ours && kind == QLatin1String("boxes") &&
      (boxPhase == QLatin1String("join") || boxPhase == QLatin1String("choose") || boxPhase == QLatin1String("ready"));
  const bool musicContinue = ours && kind == QLatin1String("musicbingo") && MacFlag(game, "musicContinue");
  // A waiting bingo event keeps End available even when no bingo game counts as running.
  const bool eventWaits = MacFlag(game, "eventWait") && kind == QLatin1String("bingo");
  // The paused signals of this state: its own status text, never the line's
  // text of an earlier poll or one the booth wrote itself.
  const QString status = MacText(_state, "gameStatus");
  // Any one of three signs is enough: the game's flag, or PAUSED or CLAIM in the status text. The
  // match is case-sensitive, so "paused" in small letters does not count.
  const bool paused =
      MacFlag(game, "paused") || status.contains(QLatin1String("PAUSED")) || status.contains(QLatin1String("CLAIM"));
  const bool freeKind =
      kind == QLatin1String("touch") || kind == QLatin1String("boxes") || kind == QLatin1String("horserace");
  // While a claim waits the game cannot be paused or resumed; the claim has to be answered first.
  // Touch, boxes and horserace are exempt.
  const bool pauseAllowed = MacArr(game, "claimsWaiting").isEmpty() || freeKind;
  const bool noNext = freeKind || kind == QLatin1String("bingo");
  const bool joining = (kind == QLatin1String("bingo") || kind == QLatin1String("musicbingo")) &&
                       (phase == QLatin1String("lobby") || phase == QLatin1String("teams"));
  const bool spinning = kind == QLatin1String("wheel") && phase == QLatin1String("spinning");
  // A switch counts as on when it is true, a number other than 0, or the text "1". The text "true"
  // does not count.
  auto on = [&](const char* key) {
    const QJsonValue v = game.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : v.isDouble() ? v.toDouble() != 0 : MacStr(v) == QLatin1String("1");
  };
  // When bingo uses paper tickets or manual calls, the claim row stays hidden even while claims
  // wait.
  const bool paperCalls =
      kind == QLatin1String("bingo") && (on("physicalTickets") || on("manualCall") || on("mixedTickets"));

  // 1-2. Hint and build line.
  const QString hint = QString::fromUtf8(HintFor(kind));
  if (!hint.isEmpty()) MacSetCaption(_hint, hint);
  _hint->setHidden(hint.isEmpty());
  // syncGamesFromState writes a build error into this label before it calls here, so the line
  // appears with the same poll.
  _buildStatus->setHidden(_buildStatus->text().isEmpty());
  // 3. Begin.
  _begin->setHidden(!canBegin);
  // 4. Start (or Continue).
  _start->setHidden(anyGame && !boxesContinue && !musicContinue);
  MacSetTitle(_start, boxesContinue || musicContinue ? QStringLiteral("Continue game") : QStringLiteral("Start Game"));
  // Showing and enabling differ. In Open the Box the button already reads "Continue game" during
  // join and choose, but can be pressed only at ready. With no game running it is a plain, enabled
  // Start.
  _start->setEnabled(!anyGame || musicContinue || (ours && boxPhase == QLatin1String("ready")));
  // 5. Pause (or Resume), titled and chosen from the same value.
  _pauseShowsResume = paused;
  _pause->setHidden(!ours || kind == QLatin1String("raffle") || kind == QLatin1String("wheel"));
  MacSetTitle(_pause, paused ? QStringLiteral("Resume game") : QStringLiteral("Pause game"));
  _pause->setEnabled(ours && pauseAllowed);
  // 6. End.
  _end->setHidden(!(ours || eventWaits));
  _end->setEnabled(ours || eventWaits);
  // 7. Next: the game's own look, else the tab's.
  _next->setHidden(noNext || !ours);
  MacGamePane* owner = this->owner(kind);
  if (const std::optional<MacNextLook> look = owner ? owner->nextLook(_state) : std::nullopt) {
    // The title is set only when its English key changes, so an unchanged title is not written
    // again at every poll.
    if (MacEnglishKey(_next, "macEng") != look->title) MacSetTitle(_next, look->title);
    _next->setOnColor(look->on);
    _next->setInkColor(look->ink);
    _next->setOn(look->lit);
    _next->setEnabled(look->enabled);
  } else {
    const QString title = NextTitleFor(kind);
    if (MacEnglishKey(_next, "macEng") != title) MacSetTitle(_next, title);
    // All kinds share this one button, so colours left by another game's look have to be cleared
    // here.
    _next->setOnColor(std::nullopt);
    _next->setInkColor(std::nullopt);
    _next->setOn(false);
    // Next waits while the game is paused, while bingo or music bingo guests are still joining,
    // and while the wheel spins.
    _next->setEnabled(ours && !paused && !joining && !spinning);
  }
  // 8. Claim row.
  _claims->setHidden(pauseAllowed || paperCalls);
  // 9. Touch: the half row of Pause and End shows while either does.
  if (kind == QLatin1String("touch")) _touchHalf->setHidden(_pause->isHidden() && _end->isHidden());
}

// ----- The state mirror ----------------------------------------------------------------------

void MacGamesTab::syncState(const QJsonObject& state) { syncGamesFromState(state); }

void MacGamesTab::syncGamesFromState(const QJsonObject& state) {
  // The state is stored first because syncGameChrome reads _state and is also called between
  // polls, on a change of pane or a game's chromeChanged signal.
  _state = state;
  const QJsonObject game = MacObj(state, "game");

  // The status line as the wall has it (with the claim line while claims
  // wait), before the games paint.
  if (state.value(QStringLiteral("settings")).isObject()) {
    const QString gameStatus = MacText(state, "gameStatus");
    if (!gameStatus.isEmpty()) MacSetLabel(_status, MacGameStatusLine(state));
  }

  // Claims.
  const QJsonArray claims = MacArr(game, "claimsWaiting");
  // Only the first waiting claim can be answered. Its voter and kind are kept for confirmClaim and
  // falseClaim, and a later poll brings up the next one.
  const QJsonValue claim = claims.isEmpty() ? QJsonValue() : claims.at(0);
  _claimVoter = claim.isObject() ? MacText(claim.toObject(), "voter") : QString();
  _claimKind = claim.isObject() ? MacText(claim.toObject(), "kind") : QString();
  // A claim without a voter, as from a paper ticket, leaves both buttons disabled, since there is
  // nobody to name in the request.
  _claimOk->setEnabled(!_claimVoter.isEmpty());
  _claimBad->setEnabled(!_claimVoter.isEmpty());
  layoutTouchActions();

  // Every game, in the painters' fixed order.
  for (MacGamePane* g : _games) g->sync(state);

  // Build errors.
  QJsonObject playlist;
  // A playlist at the top level of the state wins over the one inside the game, even if only the
  // latter has an error.
  if (state.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = MacObj(state, "musicPlaylist");
  else if (game.value(QStringLiteral("musicPlaylist")).isObject())
    playlist = MacObj(game, "musicPlaylist");
  QString error = MacText(playlist, "error");
  // The quiz pack's error is shown only when the playlist has none.
  if (error.isEmpty()) error = MacText(MacObj(state, "quizPack"), "error");
  if (!error.isEmpty()) MacSetLabel(_buildStatus, error);

  syncGameChrome();
  const QString gameStatus = MacGameStatusLine(state);
  // The games can speak on this same line while they sync, so the status is said once more after
  // them.
  MacSay(_status, gameStatus.isEmpty() ? QStringLiteral("No game running.") : gameStatus);
}

void MacGamesTab::languageChanged(const QString& lang) {
  for (MacGamePane* g : _games) g->languageChanged(lang);
}

// ----- The start request ---------------------------------------------------------------------

QJsonObject MacGamesTab::gameBody() const {
  // The defaults go in first and the games then write over them in the shared body, so the order
  // of the calls decides which value is sent for a key.
  const QString kind = this->kind();
  // No host start and no line or house prizes, unless the kind's game says otherwise.
  QJsonObject body {{"kind", kind}, {"hostStart", false}, {"maxLine", 0}, {"maxHouse", 0}};
  // The picked game writes last, so its own keys win over what another game writes for every kind.
  MacGamePane* own = owner(kind);
  for (MacGamePane* g : _games)
    if (g != own) g->addToStart(body, kind);
  if (own) own->addToStart(body, kind);
  return body;
}

void MacGamesTab::startGame(QWidget*) {
  const QString kind = this->kind();
  // A start passes three gates in order. Any game may take the press over, which ends it here
  // without a request; then the owning game may refuse; only then is "Starting…" said and the body
  // posted.
  for (MacGamePane* g : _games)
    if (g->takeStart(kind)) return;
  MacGamePane* owner = this->owner(kind);
  if (owner && !owner->readyToStart(kind)) return;
  _gameVoice.say(QStringLiteral("Starting…"));
  api(QStringLiteral("POST"), QStringLiteral("/api/game-start"), gameBody(),
      [this](const std::optional<QJsonObject>& reply) {
        MacSayGameReply(_gameVoice, reply, QStringLiteral("Game started."));
      });
}

// ----- The shared buttons --------------------------------------------------------------------

void MacGamesTab::beginGame(QWidget*) { post(QStringLiteral("/api/game-action"), {{"action", "begin"}}); }

void MacGamesTab::pauseGame(QWidget* sender) {
  // Chosen from the paused value that titles the button, never from its
  // (translated) title.
  const bool resume = _pauseShowsResume;
  post(QStringLiteral("/api/game-action"), {{"action", resume ? "resume" : "pause"}});
  // The button flips at once, without waiting for the reply. Pressed on a running game it sends
  // "pause" and then reads "Resume game", so a second press before the next poll sends "resume".
  // The next syncGameChrome sets it from the state again.
  _pauseShowsResume = !resume;
  if (auto* b = qobject_cast<MacBtn*>(sender))
    MacSetTitle(b, resume ? QStringLiteral("Pause game") : QStringLiteral("Resume game"));
}

void MacGamesTab::nextGame(QWidget*) {
  const QString kind = this->kind();
  MacGamePane* owner = this->owner(kind);
  // A game that returns true has dealt with the press itself, and no "next" action is posted.
  if (owner && owner->next(kind)) return;
  post(QStringLiteral("/api/game-action"), {{"action", "next"}});
}

// Lets a game trigger a shared button by its object name. The handlers are called directly with no
// sender, which these four do not use, and a name not listed does nothing.
void MacGamesTab::sharedButton(const QString& button) {
  if (button == QLatin1String("game-start"))
    startGame(nullptr);
  else if (button == QLatin1String("game-next"))
    nextGame(nullptr);
  else if (button == QLatin1String("claim-ok"))
    confirmClaim(nullptr);
  else if (button == QLatin1String("claim-bad"))
    falseClaim(nullptr);
}

void MacGamesTab::endGame(QWidget*) { post(QStringLiteral("/api/game-action"), {{"action", "end"}}); }

void MacGamesTab::confirmClaim(QWidget*) {
  // Sends the claim stored by the last poll, not whatever is first in the queue when the request
  // arrives. A claim without a kind goes out as "line".
  post(QStringLiteral("/api/game-action"), {{"action", "confirm-claim"},
                                            {"voter", _claimVoter},
                                            {"claimKind", _claimKind.isEmpty() ? QStringLiteral("line") : _claimKind}});
}

void MacGamesTab::falseClaim(QWidget*) {
  // Names the claim by the same voter and kind as confirmClaim, so both answers refer to the same
  // one.
  post(QStringLiteral("/api/game-action"), {{"action", "false-claim"},
                                            {"voter", _claimVoter},
                                            {"claimKind", _claimKind.isEmpty() ? QStringLiteral("line") : _claimKind}});
}
