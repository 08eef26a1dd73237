/*
 * Handles guests' song requests and the couple's two song lists on one page with two sub-views.
 * The constructor loads the stored switches and registers the menus, buildRequests creates both
 * sub-views, and syncState fills their lists from a state object. Menu acts and buttons post
 * changes to the wall, while Alerts and Silent are written to the local defaults. _spotList is the
 * shared choice between the couple's lists: it decides which rows are filled, which menu opens and
 * where an import goes.
 */
#include "booth/queue/RequestsPage.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/pane/RowLists.h"
#include "booth/queue/QueueMenu.h"
#include "booth/settings/SettingBinder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace {

// These keys name the switch pairs to the binder and come back through pairTapped. The stored
// settings use other keys, starting with "tavro.", so the two sets must not be mixed up.
const QString kAlertsKey = QStringLiteral("local.reqAlerts");
const QString kSilentKey = QStringLiteral("local.reqSilent");

}  // namespace

MacRequestsPage::MacRequestsPage(const MacPaneDoors& doors, MacSettingBinder& binder, QObject* parent)
    : MacPane(doors, parent), _binder(binder) {
  const auto defaults = MacDefaults();
  // The contains test matters because a missing value reads as false. Without it, alerts would
  // start off on a first run instead of keeping the member's default of true.
  if (defaults->contains(QStringLiteral("tavro.reqAlerts")))
    _reqAlerts = defaults->value(QStringLiteral("tavro.reqAlerts")).toBool();
  if (defaults->contains(QStringLiteral("tavro.reqSilent")))
    _reqSilent = defaults->value(QStringLiteral("tavro.reqSilent")).toBool();

  // One handler serves the request menu and the couple menus; menuAct tells them apart by the kind
  // of the row.
  auto run = [this](const MacMenuItem& item, const MacRow& row) { menuAct(item, row); };
  lists().addMenu(QStringLiteral("req"),
                  MacQueueMenu({"Search in VirtualDJ", "Mark played", "Refuse", "Clear", "Block guest"}, false, run));
  // The couple's lists: the banned list has nothing to mark played.
  const MacRowMenu must =
      MacQueueMenu({"Search in VirtualDJ", "Mark played", "Added to playlist", "Remove"}, false, run);
  const MacRowMenu ban = MacQueueMenu({"Search in VirtualDJ", "Added to playlist", "Remove"}, false, run);
  // The two menus are copied into the lambda because the locals end with the constructor.
  // _spotList is read when the items are asked for, so switching lists changes the menu without
  // registering it again.
  lists().addMenu(QStringLiteral("couple"), MacRowMenu {[this, must, ban](const MacRow& row) {
                                                          return _spotList == QLatin1String("ban") ? ban.items(row)
                                                                                                   : must.items(row);
                                                        },
                                                        run,
                                                        {}});
  QObject::connect(&lists(), &MacRowLists::rowPicked, this, &MacRequestsPage::rowPicked);
  QObject::connect(&_binder, &MacSettingBinder::pairTapped, this, &MacRequestsPage::pairTapped);
}

QWidget* MacRequestsPage::buildRequests() {
  _reqQueueBtn = button(QStringLiteral("Queue"), &MacRequestsPage::reqTab);
  _reqQueueBtn->setObjectName(QStringLiteral("queue"));
  _reqQueueBtn->setOn(true);
  _reqSpotBtn = button(QStringLiteral("Spotify Playlist"), &MacRequestsPage::reqTab);
  _reqSpotBtn->setObjectName(QStringLiteral("spotify"));
  _lockList = tick(QStringLiteral("Lock list"), &MacRequestsPage::lockList);
  _lockList->setObjectName(QStringLiteral("lockList"));
  _lockList->setChecked(false);
  _librarySearch = tick(QStringLiteral("Library Only Search"), &MacRequestsPage::librarySearch);
  // The box is the reverse of the wall's setting: checked means typedRequests is false.
  // CheckInverse here and the negation in librarySearch have to stay paired.
  _librarySearch->setChecked(true);
  _librarySearch->setObjectName(QStringLiteral("librarySearch"));
  _binder.bind(_librarySearch, QStringLiteral("typedRequests"), MacSettingKind::CheckInverse, false, true);
  MacTable* req = lists().table(QStringLiteral("req"));
  _detailReq = MacField(QStringLiteral("Select a request to read it. Right-click a row to interact."));
  _detailReq->setObjectName(QStringLiteral("detailReq"));
  _detailReq->setReadOnly(true);
  _spotMust = button(QStringLiteral("Music to Play"), &MacRequestsPage::spotTab);
  _spotMust->setObjectName(QStringLiteral("must"));
  // Lit to match the initial "must" in _spotList.
  _spotMust->setOn(true);
  _spotBan = button(QStringLiteral("Music not to Play"), &MacRequestsPage::spotTab);
  _spotBan->setObjectName(QStringLiteral("ban"));
  MacTable* couple = lists().table(QStringLiteral("couple"));
  _spotLink = MacField(QString());
  _spotLink->setObjectName(QStringLiteral("spotLink"));
  _spotLink->setPlaceholderText(QStringLiteral("https://open.spotify.com/playlist/…"));
  MacBtn* import = button(QStringLiteral("Import Spotify Playlist"), &MacRequestsPage::importSpotify);
  import->setObjectName(QStringLiteral("importSpotify"));

  QLabel* alerts = MacLabel(QStringLiteral("Alerts"));
  QLabel* silent = MacLabel(QStringLiteral("Silent"));
  for (QLabel* l : {alerts, silent}) l->setWordWrap(false);
  // Both halves of a pair get the same key and the value loaded in the constructor, so the
  // switches open on the stored choice.
  QWidget* switches =
      MacRowOf({alerts, _binder.yes(kAlertsKey, _reqAlerts), _binder.no(kAlertsKey, _reqAlerts), silent,
                _binder.yes(kSilentKey, _reqSilent), _binder.no(kSilentKey, _reqSilent), _lockList, _librarySearch});
  _reqQueue = MacPageFill({switches, MacLabel(QStringLiteral("Right-click a row to play, refuse, or search it.")),
                           MacScrollTable(req), _detailReq});
  _reqQueue->setObjectName(QStringLiteral("reqQueue"));
  _reqSpot = MacPageFill({MacLabel(QStringLiteral("Paste a public Spotify playlist link. Up to 100 songs. Right-click "
                                                  "a row to search, mark played, or remove.")),
                          MacRowOf({_spotMust, _spotBan}), MacScrollTable(couple), MacRowOf({_spotLink, import})});
  _reqSpot->setObjectName(QStringLiteral("reqSpot"));
  // Matches the Queue button lit above; from here on reqTab keeps the views and the buttons in
  // step.
  _reqSpot->hide();
  QWidget* page = MacSubTabPage(MacRowOf({_reqQueueBtn, _reqSpotBtn}), {_reqQueue, _reqSpot});
  lists().linkTables();
  return page;
}

void MacRequestsPage::syncState(const QJsonObject& state) {
  // The lock first: the queue cards are drawn with it.
  const QJsonValue night = state.value(QStringLiteral("night"));
  // A state without a night object leaves the current lock as it is instead of clearing it.
  if (night.isObject()) {
    MacSetOn(_lockList, MacFlag(night.toObject(), "reqLock"));
    lists().setLocked(_lockList->isChecked());
  }
  lists().fill(QStringLiteral("req"), MacArr(state, "requests"), QStringLiteral("req"));
  const QJsonObject couple = MacObj(state, "couple");
  // Both couple lists share one table, so only the list in view is filled. Any value of _spotList
  // other than "ban" reads the must-play list.
  lists().fill(QStringLiteral("couple"), MacArr(couple, _spotList == QLatin1String("ban") ? "ban" : "must"),
               QStringLiteral("couple"));
}

void MacRequestsPage::rowPicked(const QString& list, const MacRow& row) {
  // Only the request list has a detail field; picks in the couple table end here.
  if (list != QLatin1String("req") || !_detailReq) return;
  _detailReq->setText(MacFullLine(&row));
  _detailReq->setCursorPosition(0);
}

void MacRequestsPage::menuAct(const MacMenuItem& item, const MacRow& row) {
  const QString& act = item.act;
  const QString& id = row.rid;
  // "Mark played" exists in both menus but goes to different addresses, and the row's kind selects
  // the right one.
  const bool couple = row.kind == QLatin1String("couple");
  const QJsonObject byId {{QStringLiteral("id"), id}};
  if (act == QLatin1String("Search in VirtualDJ")) {
    post(QStringLiteral("/api/vdj-search"), byId);
    // Said at once, without waiting for an answer, so it reports the attempt and not a result.
    voice().say(QStringLiteral("Searching VirtualDJ for that song."));
  } else if (act == QLatin1String("Mark played")) {
    // Works as a toggle: choosing it on a row already marked "played" sends an empty mark, which
    // takes the mark off.
    const QString mark = row.mark == QLatin1String("played") ? QString() : QStringLiteral("played");
    post(couple ? QStringLiteral("/api/couple/mark") : QStringLiteral("/api/request-mark"),
         {{"id", id}, {"mark", mark}});
  } else if (act == QLatin1String("Refuse")) {
    post(QStringLiteral("/api/request-mark"), {{"id", id}, {"mark", "refuse"}});
  } else if (act == QLatin1String("Clear")) {
    post(QStringLiteral("/api/drop"), byId);
  } else if (act == QLatin1String("Added to playlist")) {
    // Also a toggle, sending the opposite of the flag the row carried when the menu was used.
    post(QStringLiteral("/api/couple/mark"), {{"id", id}, {"added", !row.added}});
  } else if (act == QLatin1String("Remove")) {
    post(QStringLiteral("/api/couple/drop"), byId);
  } else if (act == QLatin1String("Block guest")) {
    post(QStringLiteral("/api/block"), byId);
  }
}

// Keeps the member and the stored setting in step: the member answers alerts() and silent() now,
// the stored value is read at the next construction. Other keys from the binder are ignored.
void MacRequestsPage::pairTapped(const QString& key, bool on) {
  if (key == kAlertsKey) {
    _reqAlerts = on;
    MacDefaults()->setValue(QStringLiteral("tavro.reqAlerts"), on);
  } else if (key == kSilentKey) {
    _reqSilent = on;
    MacDefaults()->setValue(QStringLiteral("tavro.reqSilent"), on);
  }
}

// The views are told apart by the button's object name, not its caption, so a renamed object
// breaks the switch. A null sender selects the queue.
void MacRequestsPage::reqTab(QWidget* sender) {
  const bool spotify = sender && sender->objectName() == QLatin1String("spotify");
  _reqQueue->setVisible(!spotify);
  _reqSpot->setVisible(spotify);
  _reqQueueBtn->setOn(!spotify);
  _reqSpotBtn->setOn(spotify);
}

// Locks and reloads the local list before posting, so the cards follow the click without waiting
// for the wall. A later state with a night object sets the lock again from the wall's value.
void MacRequestsPage::lockList(QWidget*) {
  lists().setLocked(_lockList->isChecked());
  lists().reload(QStringLiteral("req"));
  post(QStringLiteral("/api/night"), {{"action", "req-lock"}, {"on", _lockList->isChecked()}});
}

void MacRequestsPage::librarySearch(QWidget*) {
  post(QStringLiteral("/api/settings"), {{"typedRequests", !_librarySearch->isChecked()}});
}

// The object names of the two buttons, "must" and "ban", are the list names themselves. The fill,
// the couple menu and the import read the value stored here.
void MacRequestsPage::spotTab(QWidget* sender) {
  const QString id = sender ? sender->objectName() : QString();
  _spotList = id.isEmpty() ? QStringLiteral("must") : id;
  _spotMust->setOn(_spotList == QLatin1String("must"));
  _spotBan->setOn(_spotList != QLatin1String("must"));
}

// The list in view decides the field name, so the same link goes in as "banUrl" or "mustUrl". It
// is sent as typed, with no check here.
void MacRequestsPage::importSpotify(QWidget*) {
  post(QStringLiteral("/api/couple/spotify"),
       {{_spotList == QLatin1String("ban") ? QStringLiteral("banUrl") : QStringLiteral("mustUrl"), _spotLink->text()}});
}

// Any mark other than "played" and "refuse" counts as open. With five rows, two played and one
// refused, the result is 2.
qint64 MacRequestsPage::waiting() const {
  qint64 open = 0;
  for (const MacRow& r : lists().rows(QStringLiteral("req")))
    if (r.mark != QLatin1String("played") && r.mark != QLatin1String("refuse")) ++open;
  return open;
}
