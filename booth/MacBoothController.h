#pragma once
// The booth's composition root: the window, the hosts, the header and tab
// strip, the poll timer and the fan-out of state and language. Every tab,
// settings page and game pane is a component (booth/pane/BoothPane.h) that
// owns its controls and state; the controller makes each with doors() (the
// booth link, the status line's voice and the row lists), places its view and
// hands it to addPane(), which gives it every polled state and language change.
//   BoothPages.cpp       construction, window content, set-up mode, pages, lookup
//   BoothWindow.cpp      window, hosts, placement, window events, shutdown
//   BoothZoom.cpp        the zoom of the whole window
//   BoothPhrases.cpp     language changes
//   root/                the root's poll and its fan-out (RootPoll, RootMirror),
//                        the default row menu, photos and the wall switch, and
//                        the desktop hand-offs (RootDesk)
//   link/                the booth link itself (HTTP) and how a reply reads
#include "booth/MacRow.h"
#include "booth/pane/BoothPane.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/DeskSeams.h"
#include "booth/pane/RowLists.h"
#include "booth/settings/SettingsTab.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class MacBtn;
class MacBoothLink;
class MacHttpLink;
class MacClientsPage;
class MacGamesTab;
class MacInfoTab;
class MacMessagesPage;
class MacRequestsPage;
class MacTwitchPage;
class MacUpdatePage;
class MacVotePage;
class QHBoxLayout;
class QImage;
class QLabel;
class QTimer;

class MacBoothController : public QObject {
  Q_OBJECT
 public:
  // The action of a control: called with the control that was used.
  using Action = void (MacBoothController::*)(QWidget* sender);
  // A request's completion: the reply when it was a JSON object, else nothing.
  using Done = std::function<void(const std::optional<QJsonObject>& reply)>;

  MacBoothController();
  ~MacBoothController() override;

  // --- Composition ---------------------------------------------------------------------
  // The doors every pane is made with: the booth link, the status line's voice, the row lists.
  MacPaneDoors doors();
  // Takes a pane: it gets every polled state (after the settings and the
  // header lines) and every language change.
  void addPane(MacPane* pane);
  // The desktop hand-offs given to the pages: each runs the booth's own
  // (desk()) at the time it is used.
  MacDeskSeams deskSeams();
  // The booth's own hand-offs, the platform's unless replaced here (a host or
  // a test gives its own file panels, clipboard or browser).
  MacDeskSeams& desk();
  MacMessagesPage& messagesPage() { return *_messages; }
  MacRequestsPage& requestsPage() { return *_requests; }
  MacVotePage& votePage() { return *_votePage; }
  MacTwitchPage& twitchPage() { return *_twitchPage; }
  MacSettingsTab& settingsTab() { return *_settings; }

  // --- Window content, pages and set-up mode ---------------------------------------------
  void build();
  void applySetup();
  void showPage(const QString& page);
  void tab(QWidget* sender);
  MacBtn* button(const QString& title, Action action);
  // The control with that object name under a view (the view itself included).
  static QWidget* findId(const QString& ident, QWidget* view);
  void applyLanguage(const QString& code);
  void applyBoothZoom();
  void setBoothZoom(int percent);
  // The header's wall switch and the footer's update badge and maker links.
  void toggleWall(QWidget* sender);
  void openUpdate(QWidget* sender);
  void openDiscord(QWidget* sender);
  void openFacebook(QWidget* sender);
  void openSite(QWidget* sender);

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

  // --- The wall link and the poll (link/) ------------------------------------------------
  // The booth link (made on first use); api() and post() send through it.
  MacBoothLink& link();
  void api(const QString& method, const QString& path, const std::optional<QJsonObject>& body, Done done);
  void post(const QString& path, const QJsonObject& body);
  void startPolling();
  void poll();
  // An answered GET /api/state: the header lines, then every pane in order.
  void pollAnswered(const QJsonObject& state);
  void refreshTitle();
  void presentPhoto(const QImage& image);
  void open(const QString& address);

 private:
  // The booth tests read the root's state through their probe
  // (tests/BoothProbe.h); no booth code reaches it from outside.
  friend class MacBoothProbe;

  void wire(QWidget* control, Action action);
  void buildSettings();
  void buildUpdatePage();
  // What the Update page asks the header's badge to show (an empty title hides it).
  void showUpdateBadge(const QString& title, bool upToDate);
  void noteState(const QJsonObject& state);
  // The row menu of every row no page names (approve, reject, block).
  void addQueueRowMenus();

  // --- The components ---------------------------------------------------------------------
  QList<MacPane*> _panes;
  MacMessagesPage* _messages = nullptr;
  MacRequestsPage* _requests = nullptr;
  MacVotePage* _votePage = nullptr;
  MacTwitchPage* _twitchPage = nullptr;
  MacClientsPage* _clientsPage = nullptr;
  MacSettingsTab* _settings = nullptr;
  MacUpdatePage* _updatePage = nullptr;
  MacInfoTab* _infoTab = nullptr;
  MacGamesTab* _gamesTab = nullptr;
  MacLineVoice _voice;
  MacRowLists* const _lists = new MacRowLists(this);


  // --- State of the frame and the link ----------------------------------------------------
  QWidget* _root = nullptr;
  QHBoxLayout* _tabs = nullptr;
  QWidget* _tabStrip = nullptr;
  QList<MacBtn*> _tabButtons;
  QLabel *_pin = nullptr, *_status = nullptr;
  // Under the header, shown only while the wall pauses venue PIN logins for everyone.
  QLabel* _pinLock = nullptr;
  MacBtn *_wall = nullptr, *_updateBadge = nullptr;
  QWidget* _pageArea = nullptr;
  QHash<QString, QWidget*> _pages;
  QString _page;
  bool _setup = true, _helperOn = false, _polling = false, _wallOn = true, _alertOn = false, _notifyNew = true;
  QTimer* _timer = nullptr;
  int _wallMiss = 0;
  int _boothZoom = 100;
  QJsonObject _state;
  MacHttpLink* _link = nullptr;
  MacDeskSeams _desk;
};
