// The booth controller's construction, window content, set-up mode, tab
// strip and page switching, page containers and control lookup.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/games/GamesBingo.h"
#include "booth/games/GamesBoxes.h"
#include "booth/games/GamesMusic.h"
#include "booth/games/GamesPlace.h"
#include "booth/games/GamesQuiz.h"
#include "booth/games/GamesRace.h"
#include "booth/games/GamesRaffle.h"
#include "booth/games/GamesTab.h"
#include "booth/games/GamesTouch.h"
#include "booth/games/GamesWheel.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/PaneKit.h"
#include "booth/queue/ClientsPage.h"
#include "booth/queue/LivePage.h"
#include "booth/queue/MessagesPage.h"
#include "booth/queue/RequestsPage.h"
#include "booth/queue/TipsPage.h"
#include "booth/queue/TwitchPage.h"
#include "booth/queue/VotePage.h"
#include "booth/settings/InfoTab.h"
#include "booth/settings/SettingsBlocked.h"
#include "booth/settings/SettingsBrand.h"
#include "booth/settings/SettingsConnection.h"
#include "booth/settings/SettingsDisplay.h"
#include "booth/settings/SettingsGuests.h"
#include "booth/settings/SettingsUpdate.h"
#include "platform/PlatformMac.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <algorithm>

namespace {

// The id does double duty: it is the tab button's object name and the key of its page in _pages. A
// tab whose id has no page would light up over an empty area.
struct TabDef {
  const char* title;
  const char* id;
};
// The order here is the order of the buttons from the leading edge, and also the order in which
// the pages enter the page area.
constexpr TabDef kTabs[] = {{"Messages", "messages"}, {"Requests", "requests"}, {"Live Screen", "live"},
                            {"Tips", "tips"},         {"Vote", "vote"},         {"Games", "games"},
                            {"Twitch", "twitch"},     {"Clients", "clients"},   {"Settings", "settings"},
                            {"Info", "info"}};

// Set-up lasts until both conditions hold: with the node in place but the website files not yet
// updated, this is still true.
bool SetupMode() { return !(PlatformOwnNode() && PlatformWebsiteUpdated()); }

// A plain container whose layout has no margins.
QWidget* Wrap(QLayout* layout, int left, int top, int right, int bottom) {
  // setLayout hands the layout, and every widget already in it, to the new container. The
  // container itself has no parent until the caller places it in another layout.
  auto* w = new QWidget;
  layout->setContentsMargins(left, top, right, bottom);
  w->setLayout(layout);
  return w;
}

}  // namespace

// Makes only the parts that must exist before the window content: the Settings tab, the two queue
// pages and the stored preferences. The widgets come in build(), which relies on the fields set
// here.
MacBoothController::MacBoothController() {
  _page = QStringLiteral("messages");
  _setup = SetupMode();
  _wallOn = true;
  _notifyNew = true;
  _boothZoom = 100;
  // The Settings tab comes first because the Requests page below takes its binder; the vote and
  // Twitch pages share that same binder later.
  _settings = new MacSettingsTab(doors(), this);
  _messages = new MacMessagesPage(doors(), deskSeams(), this);
  _requests = new MacRequestsPage(doors(), _settings->binder(), this);
  addQueueRowMenus();

  // The stored choice replaces the default only when the key exists, so a booth that never saved
  // one keeps notifications on.
  const auto defaults = MacDefaults();
  if (defaults->contains(QStringLiteral("tavro.notify")))
    _notifyNew = defaults->value(QStringLiteral("tavro.notify")).toBool();
  // Just 125 and 150 are accepted. A missing key reads as 0 and, like any other number such as
  // 110, leaves the zoom at 100.
  const int zoom = defaults->value(QStringLiteral("tavro.boothZoom"), 0).toInt();
  if (zoom == 125 || zoom == 150) _boothZoom = zoom;
}

MacBoothController::~MacBoothController() {
  // The root view and everything under it belong to the window, which the
  // host closes and deletes; a root never put in a window is ours (the row
  // lists delete the tables never placed; the Settings tab its pages).
  if (_root && !_root->parent()) delete _root;
}

// Builds the whole content once; a later call returns at the first check. Order matters: header,
// footer and pages are made first, then set-up mode picks what is visible, then the language walk
// translates the finished tree, and polling starts last.
void MacBoothController::build() {
  if (_root) return;
  _root = new QWidget;
  _root->resize(1020, 760);
  MacPaintBackground(_root, MacQueueDark());
  _root->setFont(MacFont(13));
  // The font and palette sit on the root so that the widgets below inherit them; a label that
  // needs another colour, such as the status line, takes a copy of its palette and changes one
  // role.
  QPalette pal = _root->palette();
  pal.setColor(QPalette::WindowText, MacTextWhite());
  pal.setColor(QPalette::Text, MacTextWhite());
  pal.setColor(QPalette::ButtonText, MacTextWhite());
  pal.setColor(QPalette::Base, MacFieldDark());
  pal.setColor(QPalette::PlaceholderText, MacRgb(130, 130, 145));
  pal.setColor(QPalette::Button, MacRgb(54, 54, 68));
  pal.setColor(QPalette::Highlight, MacRgb(255, 122, 24));
  _root->setPalette(pal);

  // Tab strip.
  _tabs = new QHBoxLayout;
  _tabs->setSpacing(4);
  for (const TabDef& t : kTabs) {
    // The caption goes in as English. The language walk at the end of build() records it as the
    // key and puts the translation in its place.
    MacBtn* b = button(QString::fromUtf8(t.title), &MacBoothController::tab);
    b->setObjectName(QString::fromUtf8(t.id));
    // An ignored width with equal stretch gives every tab the same share of the strip, so a long
    // translated title cannot widen the window.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _tabs->addWidget(b, 1);
    _tabButtons << b;
  }
  _tabStrip = Wrap(_tabs, 8, 4, 8, 0);

  // Header.
  _pin = new MacLineLabel(QStringLiteral("Venue PIN  -----   Give this to the manager. Same QR, then Venue login."));
  // In set-up mode this is only a first text: applySetup() replaces it before build() ends,
  // depending on whether the node is already there.
  _status =
      new MacLineLabel(_setup ? QStringLiteral("Tap Install Node first.") : QStringLiteral("Waiting for guests…"));
  for (QLabel* l : {_pin, _status}) {
    l->setFont(MacFont(13));
    // Both lines share the row half and half whatever their text; without the ignored width a long
    // status would push the PIN aside.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    l->setFixedHeight(18);
  }
  _voice.setLine(_status);
  QPalette statusPal = _status->palette();
  statusPal.setColor(QPalette::WindowText, MacAccent());
  _status->setPalette(statusPal);
  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  header->addWidget(_pin, 1, Qt::AlignVCenter);
  header->addWidget(_status, 1, Qt::AlignVCenter);
  QWidget* headerView = Wrap(header, 12, 2, 12, 0);
  // The venue PIN pause line: a warning as long as it lasts.
  _pinLock = new QLabel;
  _pinLock->setObjectName(QStringLiteral("pinLock"));
  _pinLock->setTextFormat(Qt::PlainText);
  _pinLock->setWordWrap(true);
  _pinLock->setFont(MacFont(13, QFont::DemiBold));
  QPalette lockPal = _pinLock->palette();
  lockPal.setColor(QPalette::WindowText, MacRgb(251, 113, 133));
  _pinLock->setPalette(lockPal);
  _pinLock->hide();
  auto* lockLine = new QHBoxLayout;
  lockLine->addWidget(_pinLock, 1);
  QWidget* lockView = Wrap(lockLine, 12, 2, 12, 0);

  // Footer.
  _wall = button(QStringLiteral("Wall on screen"), &MacBoothController::toggleWall);
  _wall->setPill(true);
  _wall->setOn(true);
  _wallOn = true;
  _updateBadge = button(QStringLiteral("VDJ PLUGIN UP TO DATE"), &MacBoothController::openUpdate);
  _updateBadge->setNotice(true);
  _updateBadge->setOn(true);
  // Stays hidden until showUpdateBadge() brings a title outside set-up mode.
  _updateBadge->hide();
  MacBtn* discord = button(QStringLiteral("Join Discord"), &MacBoothController::openDiscord);
  discord->setMark(QStringLiteral("discord"));
  MacBtn* facebook = button(QStringLiteral("Join Facebook"), &MacBoothController::openFacebook);
  facebook->setMark(QStringLiteral("facebook"));
  MacBtn* site = button(QStringLiteral("TAVRO website"), &MacBoothController::openSite);
  site->setMark(QStringLiteral("site"));
  auto* footer = new QHBoxLayout;
  footer->setSpacing(8);
  for (MacBtn* b : {_wall, _updateBadge, discord, facebook, site}) {
    b->fitWidth();
    // The same equal shares as the tab strip; hidden buttons take no room, so the visible ones
    // spread over the whole footer.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    footer->addWidget(b, 1);
  }
  QWidget* footerView = Wrap(footer, 12, 0, 12, 6);

  // Pages.
  addPane(_messages);
  // Each page is entered under its tab's id, since showPage() compares these keys with the id it
  // is asked for.
  _pages.insert(QStringLiteral("messages"), _messages->view());
  addPane(_requests);
  _pages.insert(QStringLiteral("requests"), _requests->view());
  auto* live = new MacLivePage(doors());
  addPane(live);
  _pages.insert(QStringLiteral("live"), live->view());
  auto* tips = new MacTipsPage(doors());
  addPane(tips);
  _pages.insert(QStringLiteral("tips"), tips->view());
  _votePage = new MacVotePage(doors(), _settings->binder(), deskSeams());
  addPane(_votePage);
  _pages.insert(QStringLiteral("vote"), _votePage->view());
  // The Games tab does not go through addPane(), so it is not in _panes; code that walks the panes
  // has to call it separately, as applyLanguage() does.
  _gamesTab = new MacGamesTab(doors(), this);
  _gamesTab->addGame(new MacRafflePane(_gamesTab->gameDoors()));
  // Music bingo paints before the quiz.
  _gamesTab->addGame(new MacMusicBingoPane(_gamesTab->gameDoors()));
  _gamesTab->addGame(new MacQuizPane(_gamesTab->gameDoors()));
  _gamesTab->addGame(new MacWheelPane(_gamesTab->gameDoors()));
  _gamesTab->addGame(new MacRacePane(_gamesTab->gameDoors()));
  _gamesTab->addGame(new MacBoxPane(_gamesTab->gameDoors()));
  // Bingo paints after the quiz and music bingo, and its start keys overwrite
  // the shared ones before it (music bingo's tickets excepted).
  _gamesTab->addGame(new MacBingoPane(_gamesTab->gameDoors()));
  // The place game's start keys overwrite the shared ones: it comes after them.
  auto* place = new MacPlacePane(_gamesTab->gameDoors());
  connect(place, &MacPlacePane::photoWanted, this, &MacBoothController::presentPhoto);
  _gamesTab->addGame(place);
  _gamesTab->addGame(new MacTouchPane(_gamesTab->gameDoors()));
  QWidget* games = _gamesTab->view();
  _pages.insert(QStringLiteral("games"), games);
  _twitchPage = new MacTwitchPage(doors(), _settings->binder(), deskSeams());
  addPane(_twitchPage);
  _pages.insert(QStringLiteral("twitch"), _twitchPage->view());
  _clientsPage = new MacClientsPage(doors());
  addPane(_clientsPage);
  _pages.insert(QStringLiteral("clients"), _clientsPage->view());
  // The other settings pages go in before the Update page, which must be the last one added.
  // _updatePage is therefore still null while buildSettings() runs.
  buildSettings();
  buildUpdatePage();
  _infoTab = new MacInfoTab(doors());
  addPane(_infoTab);
  _pages.insert(QStringLiteral("info"), _infoTab->view());

  // Page area: every page in the same place, one shown at a time.
  auto* area = new QGridLayout;
  area->setSpacing(0);
  // Pages enter the grid in tab order, then those without a tab in sorted order, so the result
  // does not depend on how _pages orders its keys. All ten pages made above have a tab, so the
  // second loop adds none of them.
  QStringList order;
  for (const TabDef& t : kTabs)
    if (_pages.contains(QString::fromUtf8(t.id))) order << QString::fromUtf8(t.id);
  QStringList rest = _pages.keys();
  rest.sort();
  for (const QString& id : rest)
    if (!order.contains(id)) order << id;
  // All pages share one cell, so switching is a matter of visibility and the area keeps its place
  // in the window.
  for (const QString& id : order) area->addWidget(_pages.value(id), 0, 0);
  _pageArea = Wrap(area, 8, 0, 8, 0);
  _pageArea->setMinimumHeight(120);
  MacLetGrow(_pageArea, 120);

  auto* column = new QVBoxLayout(_root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_tabStrip);
  column->addSpacing(2);
  column->addWidget(headerView);
  column->addWidget(lockView);
  column->addSpacing(2);
  // Only the page area has a stretch, so it takes all the height that the strip, header and footer
  // leave over.
  column->addWidget(_pageArea, 1);
  column->addSpacing(4);
  column->addWidget(footerView);

  // Must run before showPage(), which reads _setup to decide whether the asked page may be shown
  // at all.
  applySetup();
  showPage(_setup ? QStringLiteral("settings") : QStringLiteral("messages"));
  if (_setup) _settings->showSet(QStringLiteral("update"));
  // The walk runs for English too: it stores the English keys that later language changes start
  // from, and it applies the wording of the English pack.
  const QString lang = MacLayoutValue(QStringLiteral("lang"));
  applyLanguage(lang.isEmpty() ? QStringLiteral("en") : lang);
  applyBoothZoom();
  _updatePage->checkUpdate();
  // In set-up mode polling waits for the Update page's wallReady signal instead.
  if (!_setup) startPolling();
}

// Brings every visible part in line with the set-up state. It runs from build() and again on the
// Update page's setupChanged signal, and can be repeated without harm to what is already in place.
void MacBoothController::applySetup() {
  // The state is read afresh from the platform, so the caller needs only to say that something
  // changed, not what.
  _setup = SetupMode();
  for (MacBtn* b : _tabButtons) b->setVisible(!_setup);
  _settings->setSetup(_setup);
  if (_pin) _pin->setVisible(!_setup);
  if (_wall) _wall->setVisible(!_setup);
  // The badge is only hidden here. Leaving set-up does not bring it back; the next
  // showUpdateBadge() with a title does.
  if (_updateBadge && _setup) _updateBadge->hide();
  if (_updatePage) _updatePage->setSetup(_setup);
  if (_setup) {
    if (_status) {
      // Two stages of set-up: without the node the line asks for it; with the node in place the
      // website files are what is still outstanding, so it asks for the update.
      const QString text = PlatformOwnNode() ? QStringLiteral("Node is installed. Tap Update.")
                                             : QStringLiteral("Tap Install Node first.");
      MacSay(_status, text);
    }
    // Only entering set-up moves the booth to another page; when set-up ends, the page on show
    // stays until someone switches.
    showPage(QStringLiteral("settings"));
    _settings->showSet(QStringLiteral("update"));
  }
}

void MacBoothController::showPage(const QString& page) {
  // In set-up mode every request lands on Settings, whichever page was asked for. Callers
  // therefore need no check of their own.
  const QString id = _setup ? QStringLiteral("settings") : page;
  _page = id;
  // An id that is not in _pages hides every page and leaves no tab lit, so callers must pass one
  // of the known ids.
  for (auto it = _pages.constBegin(); it != _pages.constEnd(); ++it) it.value()->setVisible(it.key() == id);
  for (MacBtn* b : _tabButtons) b->setOn(b->objectName() == id);
}

void MacBoothController::tab(QWidget* sender) {
  // The button's object name is the page id given to it in build().
  if (sender) showPage(sender->objectName());
}

// The footer badge and the Update page's shown signal both come here; the argument is unused, so
// null is fine.
void MacBoothController::openUpdate(QWidget*) {
  showPage(QStringLiteral("settings"));
  _settings->showSet(QStringLiteral("update"));
}

void MacBoothController::openDiscord(QWidget*) { open(MacMakerAddress(MacMakerPage::Discord)); }
void MacBoothController::openFacebook(QWidget*) { open(MacMakerAddress(MacMakerPage::Facebook)); }
void MacBoothController::openSite(QWidget*) { open(MacMakerAddress(MacMakerPage::Site)); }

// Depth-first search that tests a widget before its children and returns the first hit. When a
// name occurs twice, the one in the earlier branch wins.
QWidget* MacBoothController::findId(const QString& ident, QWidget* view) {
  // An empty name is refused because it would otherwise match the first widget that was never
  // named.
  if (!view || ident.isEmpty()) return nullptr;
  if (view->objectName() == ident) return view;
  for (QObject* child : view->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // The children also include layouts and other objects that are not widgets; these are passed
    // over.
    if (!w) continue;
    if (QWidget* hit = findId(ident, w)) return hit;
  }
  return nullptr;
}

// ----- The Settings tab ----------------------------------------------------------------------

void MacBoothController::buildUpdatePage() {
  // The Update page, the Settings tab's last: it asks the booth through its
  // signals (the header's badge, set-up mode, showing it, the wall once the
  // wall files are in).
  _updatePage = new MacUpdatePage(_settings->pageDoors(), _setup);
  connect(_updatePage, &MacUpdatePage::badgeChanged, this, &MacBoothController::showUpdateBadge);
  connect(_updatePage, &MacUpdatePage::setupChanged, this, &MacBoothController::applySetup);
  connect(_updatePage, &MacUpdatePage::shown, this, [this] { openUpdate(nullptr); });
  // showPage() still lands on Settings while _setup is true, so Messages appears only if
  // applySetup() has cleared it before this signal arrives. gPort is read when the signal comes,
  // not when the connection is made.
  connect(_updatePage, &MacUpdatePage::wallReady, this, [this] {
    MacSettingsStartWall(_settings->seams(), gPort);
    showPage(QStringLiteral("messages"));
    startPolling();
  });
  _settings->addPage(QStringLiteral("update"), _updatePage);
}

// An empty title means there is nothing to tell and hides the badge. During set-up a title is
// still stored and translated, but the badge stays out of sight.
void MacBoothController::showUpdateBadge(const QString& title, bool upToDate) {
  if (!_updateBadge) return;
  if (title.isEmpty()) {
    _updateBadge->hide();
    return;
  }
  _updateBadge->setNotice(true);
  MacSetTitle(_updateBadge, title);
  _updateBadge->setOn(upToDate);
  _updateBadge->setVisible(!_setup);
}

void MacBoothController::buildSettings() {
  MacSettingBinder& binder = _settings->binder();
  connect(&binder, &MacSettingBinder::languageFromWall, this, &MacBoothController::applyLanguage);
  // Only the local.notify pair is handled here. The new value goes both into the running booth and
  // into the user defaults, which the constructor reads at the next start.
  connect(&binder, &MacSettingBinder::pairTapped, this, [this](const QString& key, bool on) {
    if (key == QLatin1String("local.notify")) {
      _notifyNew = on;
      MacDefaults()->setValue(QStringLiteral("tavro.notify"), on);
    }
  });
  connect(_settings, &MacSettingsTab::pageShown, this, [this](const QString& id) {
    // The null check is needed because showSet() is already called at the end of buildSettings(),
    // before the Update page exists.
    if (id == QLatin1String("update") && _updatePage) _updatePage->layoutUpdatePage();
  });
  // Filled in before the pages below receive the seams, so none of them is built without the desk.
  _settings->seams().desk = deskSeams();
  // The page starts from the zoom the constructor read; later picks come back through
  // boothZoomPicked.
  auto* display = new MacDisplayPage(_settings->pageDoors(), binder, _settings->seams(), _boothZoom);
  connect(display, &MacDisplayPage::boothZoomPicked, this, &MacBoothController::setBoothZoom);
  _settings->addPage(QStringLiteral("display"), display);
  auto* guests = new MacGuestsPage(_settings->pageDoors(), binder, _settings->seams());
  // A language can be picked here or arrive from the wall through the binder; both routes end in
  // applyLanguage().
  connect(guests, &MacGuestsPage::languagePicked, this, &MacBoothController::applyLanguage);
  _settings->addPage(QStringLiteral("guests"), guests);
  _settings->addPage(QStringLiteral("brand"), new MacBrandPage(_settings->pageDoors(), binder, _settings->seams()));
  _settings->addPage(QStringLiteral("blocked"), new MacBlockedPage(_settings->pageDoors(), _settings->seams()));
  _settings->addPage(QStringLiteral("connection"), new MacConnectionPage(_settings->pageDoors(), _settings->seams()));
  _pages.insert(QStringLiteral("settings"), _settings->view());
  _settings->setSetup(_setup);
  // The page on show in normal use; build() switches to Update afterwards when set-up is on.
  _settings->showSet(QStringLiteral("display"));
}

// Each call makes a new bundle around the same link and the same voice, so all panes work on
// shared objects that must outlive them.
MacPaneDoors MacBoothController::doors() { return MacPaneDoors {&link(), &_voice, _lists}; }

// Gives the pane to the controller, which then deletes it as its child, and lists it so that it
// hears of language changes.
void MacBoothController::addPane(MacPane* pane) {
  pane->setParent(this);
  _panes << pane;
}
