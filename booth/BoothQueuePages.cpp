// The Requests page (Messages, Tips, Clients and Live Screen: booth/queue/).
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Builds the Requests page as two views under a pair of tab buttons: the request queue, and a
// Spotify playlist with its link field and import button. Controls come first, then each view is
// stacked by pageFill, and the finished page is stored in _pages under "requests". Both tab
// buttons run reqTab, which receives the clicked button, and their object names tell them apart.
// The queue starts as the shown view.
void MacBoothController::buildRequests() {
  _reqQueueBtn = button(QStringLiteral("Queue"), &MacBoothController::reqTab);
  _reqQueueBtn->setObjectName(QStringLiteral("queue"));
  _reqQueueBtn->setOn(true);
  _reqSpotBtn = button(QStringLiteral("Spotify Playlist"), &MacBoothController::reqTab);
  _reqSpotBtn->setObjectName(QStringLiteral("spotify"));
  _lockList = tick(QStringLiteral("Lock list"), &MacBoothController::lockList);
  _lockList->setChecked(false);
  _librarySearch = tick(QStringLiteral("Library Only Search"), &MacBoothController::librarySearch);
  _librarySearch->setChecked(true);
  _librarySearch->setObjectName(QStringLiteral("librarySearch"));
  bindSetting(_librarySearch, QStringLiteral("typedRequests"), MacSettingKind::CheckInverse, false, true);
  MacTable* req = tableNamed(QStringLiteral("req"));
  _detailReq = field(QStringLiteral("Select a request to read it. Right-click a row to interact."));
  // The user can read a request here but cannot type over it.
  _detailReq->setReadOnly(true);
  // As with the tabs above, one action serves both list buttons, and the "must" and "ban" object
  // names distinguish them.
  _spotMust = button(QStringLiteral("Music to Play"), &MacBoothController::spotTab);
  _spotMust->setObjectName(QStringLiteral("must"));
  _spotMust->setOn(true);
  _spotBan = button(QStringLiteral("Music not to Play"), &MacBoothController::spotTab);
  _spotBan->setObjectName(QStringLiteral("ban"));
  MacTable* couple = tableNamed(QStringLiteral("couple"));
  _spotLink = field(QString());
  // Set as a placeholder and not as text, so the field stays empty until a link is entered.
  _spotLink->setPlaceholderText(QStringLiteral("https://open.spotify.com/playlist/…"));
  MacBtn* import = button(QStringLiteral("Import Spotify Playlist"), &MacBoothController::importSpotify);

  QLabel* alerts = label(QStringLiteral("Alerts"));
  QLabel* silent = label(QStringLiteral("Silent"));
  // Without wrapping, each caption stays on one line beside its yes and no switches.
  for (QLabel* l : {alerts, silent}) l->setWordWrap(false);
  QWidget* switches = row({alerts, localYes(QStringLiteral("local.reqAlerts"), _reqAlerts),
                           localNo(QStringLiteral("local.reqAlerts"), _reqAlerts), silent,
                           localYes(QStringLiteral("local.reqSilent"), _reqSilent),
                           localNo(QStringLiteral("local.reqSilent"), _reqSilent), _lockList, _librarySearch});
  _reqQueue = pageFill({switches, label(QStringLiteral("Right-click a row to play, refuse, or search it.")),
                        scrollTable(req), _detailReq});
  _reqSpot = pageFill({label(QStringLiteral("Paste a public Spotify playlist link. Up to 100 songs. Right-click a row "
                                            "to search, mark played, or remove.")),
                       row({_spotMust, _spotBan}), scrollTable(couple), row({_spotLink, import})});
  // Must agree with _reqQueueBtn starting on: both views go into the same page, and nothing here
  // runs reqTab to hide one.
  _reqSpot->hide();
  QWidget* page = MacSubTabPage(row({_reqQueueBtn, _reqSpotBtn}), {_reqQueue, _reqSpot});
  _pages.insert(QStringLiteral("requests"), page);
}
