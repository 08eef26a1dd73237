#pragma once
// The Games tab: the kind strip and the pane strip, the pane host where the
// picked game's pane shows, the shared buttons (Begin, Start, Pause, Next,
// End, the claim pair), the hint, build and status lines, and the chrome that
// follows the polled state. The booth keeps no memory of a started game:
// every button is decided again from the last /api/state, so a game started
// elsewhere gets the same buttons.
//
// Each game is a class of its own, a MacGamePane (booth/games/GamePane.h),
// that owns its controls and state. To add a game:
//   1. class MacRafflePane : public MacGamePane in booth/games/GamesRaffle.{h,cpp};
//      its header shows kinds(), panes() and the overrides only, every
//      control and value private.
//   2. buildViews(): build each pane's view and addView("raffle.play", view);
//      controls keep their object names (tests and outside drivers find them).
//      Sliders, fields and yes/no pairs made with sliderRow(), gField() and
//      flagRow() are found by those names and read with slide(), fieldText()
//      and kept().
//   3. addToStart(): write the game's keys of the start body (every kind's
//      body holds every game's keys; a key that depends on the kind started
//      looks at `kind`). readyToStart(): the game's own refusals.
//   4. syncState(): the game's part of the polled state; nextLook()/next()
//      when the shared Next button draws or acts differently for it; signal
//      wantsPane() to have the tab show one of its panes.
//   5. Row menus: lists().addMenu(...) in the constructor; texts through
//      voice() (the Games status line), requests through link() (post(),
//      api(), postAction() for the game-action replies).
//   6. Add it in MacGamesTab's constructor, in the painters' fixed order
//      (the order syncState() runs in), and a table test driving it alone
//      (tests/link/FakeLink.h: PaneRig<MacRafflePane>).
#include "booth/games/GamePane.h"
#include "booth/pane/BoothVoice.h"

#include <QList>
#include <QPointer>

class MacBtn;
class QLabel;
class QWidget;

class MacGamesTab : public MacPane {
  Q_OBJECT
 public:
  // The tab's game panes are made with doors whose voice speaks on the
  // tab's status line; `games` are the games in the painters' fixed order.
  MacGamesTab(const MacPaneDoors& doors, QObject* parent = nullptr);
  ~MacGamesTab() override;
  // Adds a game (before the view is built), in painting order.
  void addGame(MacGamePane* game);
  // The doors a game pane of this tab is made with.
  MacPaneDoors gameDoors() const;

  // The picked kind ("quiz" when none) and pane.
  QString kind() const;
  QString pane() const { return _pane; }
  // The panes of a kind, in strip order, and the title of a pane button.
  QStringList panesForKind(const QString& kind) const;
  static QString paneTitle(const QString& pane);
  // The view of a pane ("kind.pane") and the key of the pane holding a control (empty: none).
  QWidget* paneView(const QString& key) const;
  QString paneKeyOf(const QWidget* control) const;
  // Every pane's view by its key.
  QHash<QString, QWidget*> paneViews() const;
  // The tab's game of a class (nothing: none).
  template <class G>
  G* game() const {
    for (MacGamePane* g : _games)
      if (auto* hit = qobject_cast<G*>(g)) return hit;
    return nullptr;
  }
  // The hint line under the pane strip.
  QLabel* hintLine() const { return _hint; }
  // The kind strip's buttons and the pane strip's buttons shown now.
  QList<MacBtn*> kindButtons() const { return _kindButtons; }
  QList<MacBtn*> paneButtons() const { return _paneButtons; }
  // Shows a pane of the picked kind (as its pane button does).
  void showPane(const QString& pane);
  // The start body of the picked kind: every game's keys.
  QJsonObject gameBody() const;
  // The status line the tab's voice speaks on.
  QLabel* statusLine() const { return _status; }
  MacBoothVoice& gameVoice();
  // Redraws the shared buttons from the last state (also run by every sync).
  void syncGameChrome();
  // The shared buttons' actions (a test or an outside driver may run them
  // whatever the buttons show).
  void startGame(QWidget* sender);
  void beginGame(QWidget* sender);
  void pauseGame(QWidget* sender);
  void nextGame(QWidget* sender);
  void endGame(QWidget* sender);
  void confirmClaim(QWidget* sender);
  void falseClaim(QWidget* sender);
  // How many views the touch column holds at its full width (Begin, Start, the Pause/End half).
  int touchSpans() const { return static_cast<int>(_touchSpans.size()); }
  void layoutTouchActions();

 private:
  QWidget* build() override { return buildGames(); }
  QWidget* buildGames();
  // The Games tab's part of the state mirror: its own lines, then every
  // game in the painters' fixed order, then the chrome.
  void syncState(const QJsonObject& state) override;
  void syncGamesFromState(const QJsonObject& state);
  void languageChanged(const QString& lang) override;

  MacGamePane* owner(const QString& kind) const;
  void fillPaneRow(QWidget* row, const QStringList& names, bool bingo);
  void showGamePane();
  void gameTab(QWidget* sender);
  void gamePaneTap(QWidget* sender);
  void gameWantsPane(MacGamePane* game, const QString& pane);
  // A game asked for what a shared button does (GamePane.h: wantsShared).
  void sharedButton(const QString& button);

  MacLineVoice _gameVoice;
  QList<MacGamePane*> _games;
  QJsonObject _state;
  QString _kind = QStringLiteral("quiz");
  QString _pane = QStringLiteral("play");
  QString _claimVoter, _claimKind;
  // The paused value the Pause button shows: from the state at every chrome
  // sync, flipped by a tap until the next one.
  bool _pauseShowsResume = false;
  QList<MacBtn*> _kindButtons, _paneButtons;
  QList<QPointer<QWidget>> _touchSpans;
  QWidget* _page = nullptr;
  QLabel *_status = nullptr, *_hint = nullptr, *_buildStatus = nullptr;
  MacBtn *_start = nullptr, *_begin = nullptr, *_pause = nullptr, *_next = nullptr, *_end = nullptr;
  QWidget *_actions = nullptr, *_touchColumn = nullptr, *_touchHalf = nullptr, *_claims = nullptr;
  QWidget *_paneRow1 = nullptr, *_paneRow2 = nullptr;
  MacBtn *_claimOk = nullptr, *_claimBad = nullptr;
};
