#pragma once
// The booth's composition root, on its way from one class that owned every
// control to components (see booth/pane/BoothPane.h): the window, the hosts,
// the tab strip, the poll timer and the fan-out of state and language. A tab,
// settings page or game pane that has become a MacPane owns its controls;
// the controller makes it with doors() (the booth link and the status
// line's voice), places its view and hands it to addPane(), which gives it
// every polled state and language change. What has not moved yet keeps its
// operations in one source file per area:
//   BoothPages.cpp       construction, window content, set-up mode, pages, lookup
//   BoothWindow.cpp      window, hosts, placement, window events, shutdown
//   BoothWidgets.cpp     widget builders (the yes/no pairs among them)
//   BoothMirror.cpp      helpers the area mirrors share
//   BoothPhrases.cpp     language changes
//   link/                the booth link, state mirror, tables, moderation
//   games/               the Games tab: its mirror (syncGamesFromState), its row menus
//                        and its start values; a file for the shared page, one per game
//   settings/            the Settings and Info tabs: a file per page
// Members not yet moved into a pane are declared here; the constructor gives
// each its start value.
#include "booth/MacRow.h"
#include "booth/pane/BoothPane.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/DeskSeams.h"
#include "booth/pane/RowLists.h"
#include "booth/settings/SettingsTab.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>
#include <array>
#include <functional>  // server link (link/)
#include <optional>    // server link (link/)

class MacBtn;
class MacTable;
class QAction;
class QImage;
class QMenu;
class QPoint;
class MacBoothLink;
class MacHttpLink;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSlider;
class QTimer;

class MacBoothController : public QObject {
  Q_OBJECT
 public:
  // The action of a control: called with the control that was used.
  using Action = void (MacBoothController::*)(QWidget* sender);

  MacBoothController();  // init
  ~MacBoothController() override;

  // --- Composition: the panes, their doors, the fan-out -----------------------------------
  // The doors every pane is made with: the booth link and the status line's voice.
  MacPaneDoors doors();
  // Takes a pane: it gets every polled state (after the settings and the
  // header lines) and every language change.
  void addPane(MacPane* pane);
  QList<MacPane*> _panes;
  class MacClientsPage* _clientsPage = nullptr;
  // The Messages page (made with the controller, placed by build()).
  class MacMessagesPage& messagesPage() {
    return *_messages;
  }
  class MacMessagesPage* _messages = nullptr;
  // The Vote page (its view is the "vote" page).
  class MacVotePage& votePage() {
    return *_votePage;
  }
  class MacVotePage* _votePage = nullptr;
  // The Twitch page (its view is the "twitch" page); the poll hands it the decks.
  class MacTwitchPage& twitchPage() {
    return *_twitchPage;
  }
  class MacTwitchPage* _twitchPage = nullptr;
  // The desktop hand-offs given to the pages: they reach the choosers and the
  // clipboard below, or the platform's own.
  MacDeskSeams deskSeams();
  // The Requests page (made with the controller, placed by build()); the
  // window title reads its Alerts and Silent switches.
  class MacRequestsPage& requestsPage() { return *_requests; }
  class MacRequestsPage* _requests = nullptr;
  MacLineVoice _voice;
  // The row lists and tables of every page, and the row-menu table.
  MacRowLists* const _lists = new MacRowLists(this);
  QHash<QString, QVector<MacRow>>& _rows = _lists->rows;
  QList<MacTable*>& _tables = _lists->tables;
  QHash<QString, MacRowMenu>& _rowMenus = _lists->menus;

  // --- Controller and page frame ---------------------------------------------------------
  void build();
  void applySetup();
  void showPage(const QString& page);
  void tab(QWidget* sender);
  QWidget* row(const QList<QWidget*>& views);
  QWidget* pageFill(const QList<QWidget*>& views);
  QWidget* pageBox(const QList<QWidget*>& views);
  static QWidget* findId(const QString& ident, QWidget* view);
  static QString clip(const QString& text, int n);

  // --- Window and hosts ------------------------------------------------------------------
  QWidget* contentRoot() const { return _root; }
  void shutdown();
  bool helperIsRunning() const;
  void askHelperToShow();
  bool launchHelperIfNeeded();
  // Window events (the controller is the booth window's delegate).
  bool windowShouldClose();
  void windowDidBecomeKey();
  void windowDidChangeScreen();
  void windowWillStartLiveResize();
  void windowDidResize(bool liveResize);
  void windowDidMove();

  // --- Widget builders -------------------------------------------------------------------
  QLabel* label(const QString& text);
  QLineEdit* field(const QString& text);
  QCheckBox* tick(const QString& title, Action action);
  MacBtn* button(const QString& title, Action action);
  MacTable* tableNamed(const QString& name);
  QScrollArea* scrollTable(MacTable* table);
  static bool viewGrows(QWidget* view);
  QWidget* sliderRow(const QString& key, const QString& title, double min, double max, double value);
  QWidget* flagRow(const QString& ident, const QString& title, bool on);
  QComboBox* popNamed(const QString& name, const QStringList& titles, const QStringList& ids);
  QLineEdit* gField(const QString& key, const QString& text);
  QLineEdit* narrow(const QString& key, const QString& text, int width);
  MacBtn* act(const QString& title, const QString& ident);
  MacBtn* sizedAct(const QString& title, const QString& ident, int width);
  QWidget* countLine(const QString& title, const QString& key);
  QWidget* countLineView(QLabel* label, const QString& key);
  QWidget* noteScroll(QPlainTextEdit** out, bool editable);
  // Yes/no pairs: the buttons carry "<key>|yes" and "<key>|no" as identifiers.
  QWidget* check(const QString& caption, const QString& key);
  MacBtn* localYes(const QString& key, bool on);
  MacBtn* localNo(const QString& key, bool on);
  void setYn(const QString& key, bool on);
  void ynTap(QWidget* sender);
  // Reloads every table showing the named list (selection kept by row id).
  void reloadTables(const QString& name);

  // --- Phrases ---------------------------------------------------------------------------
  void applyLanguage(const QString& code);
  void langChanged(QWidget* sender);

  // --- Operations of the server link and moderation (link/) --------------------------------
  void startPolling();
  void post(const QString& path, const QJsonObject& body);
  void toggleWall(QWidget* sender);

  // --- Operations of the Games tab (games/) -------------------------------------------------
  // The Games tab (games/GamesTab.h) owns its strips, shared buttons, status
  // line and chrome; every game is a pane of its own. Transitional: the
  // controller's game builders and its dispatcher of game identifiers below.
  class MacGamesTab* _gamesTab = nullptr;
  QString gameKind() const;
  QString gamePane() const;
  void gameSlide(QWidget* sender);
  void gameAct(QWidget* sender);
  // Game actions through the tab (games/GamesActions.cpp).
  void showGameReply(const std::optional<QJsonObject>& reply, const QString& fallback);

  // --- The Settings tab (settings/SettingsTab.h) ------------------------------------------
  // The tab: its pages, its binder of settings controls and its seams.
  MacSettingsTab& settingsTab() { return *_settings; }
  MacSettingsTab* _settings = nullptr;
  // Binds a control of another tab to its server key (the Settings tab's binder).
  void bindSetting(QWidget* control, const QString& key, MacSettingKind kind, bool once = false,
                   bool missingClears = false, int index = 0);
  void buildSettings();
  // The booth zoom (BoothZoom.cpp): scales the whole window.
  void applyBoothZoom();
  void setBoothZoom(int percent);
  // The footer's update badge and links to the maker's pages (BoothPages.cpp).
  void openUpdate(QWidget* sender);
  void openDiscord(QWidget* sender);
  void openFacebook(QWidget* sender);
  void openSite(QWidget* sender);
  // The Update page (settings/SettingsUpdate.h) and the Info tab (settings/InfoTab.h).
  class MacUpdatePage* _updatePage = nullptr;
  class MacInfoTab* _infoTab = nullptr;

  // ======================================================================================
  // Shared state
  // ======================================================================================
  // Page frame.
  QWidget* _root = nullptr;
  QHBoxLayout* _tabs = nullptr;
  QWidget* _tabStrip = nullptr;
  QList<MacBtn*> _tabButtons;
  QLabel* _pin = nullptr;
  QLabel* _status = nullptr;
  // Under the header, shown only while the wall pauses venue PIN logins for
  // everyone: the wall's line about it (link/LinkMirror.cpp).
  QLabel* _pinLock = nullptr;
  MacBtn* _wall = nullptr;
  MacBtn* _updateBadge = nullptr;
  QWidget* _pageArea = nullptr;
  QHash<QString, QWidget*> _pages;
  QString _page;
  QList<MacBtn*> _ynButtons;
  bool _setup = true;
  bool _helperOn = false;
  bool _applying = false;
  QTimer* _timer = nullptr;
  bool _polling = false;
  int _wallMiss = 0;
  QJsonObject _state;
  bool _wallOn = true;
  bool _alertOn = false;
  bool _notifyNew = true;
  int _boothZoom = 100;

  // Game state (Games tab).
  QHash<QString, QSlider*> _sliders;
  QHash<QString, QLabel*> _sliderCaps;
  QHash<QString, QLineEdit*> _gameFields;
  QHash<QString, QComboBox*> _pops;

  // Controls of the games still here. Transitional: the Games tab's status
  // line, which those games still write.
  QLabel* _gameStatus = nullptr;

  // ======================================================================================
  // Server link and moderation (link/): the operations and state of that area.
  // ======================================================================================
  // A request's completion: the reply when it was a JSON object, else nothing.
  using Done = std::function<void(const std::optional<QJsonObject>& reply)>;
  // The booth link (made on first use); api() sends through it.
  MacBoothLink& link();
  void api(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done);
  void poll();
  void pollAnswered(const QJsonObject& state);
  void refreshTitle();
  void noteState(const QJsonObject& state);
  static MacRow rowFrom(const QJsonObject& item, const QString& kind);
  static QString fullLine(const MacRow* row);
  void fill(const QString& name, const QJsonArray& items, const QString& kind);
  void tableSelectionChanged(MacTable* table);
  void linkTables();
  // The row-menu table: the menu of a row is looked up by its table's name,
  // then by the row's kind, then under the empty key (the default menu).
  // Each area adds its rows: the link the queue rows, the Games tab its own.
  void addRowMenu(const QString& key, const MacRowMenu& menu);
  void addQueueRowMenus();
  void openRowMenu(MacTable* table, int row);
  void menuNeedsUpdate(QMenu* menu);
  void menuAct(QAction* item);
  std::optional<MacRow> selected(const QString& name) const;
  void presentPhoto(const QImage& image);
  void showPhoto(const std::optional<MacRow>& row);
  void boothPage(QWidget* sender);
  // Operations of the Games and Settings tabs that this area calls.
  void postGame(const QJsonObject& body, const QString& fallback);
  QString fieldText(const QString& key) const;
  QString popValue(const QString& name, const QString& fallback) const;
  void open(const QString& address);
  // The file panels and the clipboard, replaceable by a host or a test.
  std::function<QString(const QStringList& types)> _chooseOpenFile;
  std::function<QString(const QString& proposedName)> _chooseSaveFile;
  std::function<void(const QString& text)> _copyText;
  // State of the server link.
  MacHttpLink* _link = nullptr;

 private:
  void wire(QWidget* control, Action action);
};
