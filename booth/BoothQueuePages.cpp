// The Messages and Requests pages (Tips, Clients and Live Screen: booth/queue/).
#include "booth/BoothCommon.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const char* const kLooks[] = {"Birthday", "Love",     "Sexy",    "Cheers",    "Winner",    "Dance",    "Kiss",
                              "Wedding",  "Fire",     "Wild",    "Happy",     "Sad",       "Wow",      "Lucky",
                              "Shots",    "Sing",     "Home",    "Snow",      "Bubbles",   "Balloons", "Petals",
                              "Rainbow",  "Gold",     "Neon",    "Fireworks", "Storm",     "Roses",    "Champagne",
                              "Galaxy",   "Christmas", "Halloween", "Summer", "Crown",     "Glitter",  "Wave",
                              "New Year", "Western"};

}  // namespace

void MacBoothController::buildMessages() {
  _djName = field(QStringLiteral("DJ"));
  _djName->setFixedWidth(140);
  _djText = field(QString());
  _djText->setPlaceholderText(QStringLiteral("Type a shoutout."));
  _photoBtn = button(QStringLiteral("Add photo"), &MacBoothController::addPhoto);
  _clearPhoto = button(QStringLiteral("Clear photo"), &MacBoothController::clearPhoto);
  _photoNote = label(QStringLiteral("Type a shoutout."));
  MacBtn* show = button(QStringLiteral("Show on wall"), &MacBoothController::postShout);
  show->setObjectName(QStringLiteral("postShout"));
  _hold = button(QStringLiteral("Hold"), &MacBoothController::hold);
  QStringList looks;
  for (const char* l : kLooks) looks << QString::fromUtf8(l);
  _looks = new QComboBox;
  _looks->setFont(MacFont(13));
  _looks->addItems(looks);
  MacBtn* trigger = button(QStringLiteral("Trigger Background"), &MacBoothController::trigger);
  MacTable* table = tableNamed(QStringLiteral("msg"));
  _detail = field(QStringLiteral("Select a post to read the full message"));
  _detail->setReadOnly(true);
  QWidget* page = pageFill({row({_djName, _djText, _photoBtn, show}), row({_photoNote, _clearPhoto}),
                            row({_hold, _looks, trigger}),
                            label(QStringLiteral("Right-click a row to approve, reject, or block.")), scrollTable(table),
                            _detail});
  _pages.insert(QStringLiteral("messages"), page);
}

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
  _detailReq->setReadOnly(true);
  _spotMust = button(QStringLiteral("Music to Play"), &MacBoothController::spotTab);
  _spotMust->setObjectName(QStringLiteral("must"));
  _spotMust->setOn(true);
  _spotBan = button(QStringLiteral("Music not to Play"), &MacBoothController::spotTab);
  _spotBan->setObjectName(QStringLiteral("ban"));
  MacTable* couple = tableNamed(QStringLiteral("couple"));
  _spotLink = field(QString());
  _spotLink->setPlaceholderText(QStringLiteral("https://open.spotify.com/playlist/…"));
  MacBtn* import = button(QStringLiteral("Import Spotify Playlist"), &MacBoothController::importSpotify);

  QLabel* alerts = label(QStringLiteral("Alerts"));
  QLabel* silent = label(QStringLiteral("Silent"));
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
  _reqSpot->hide();
  QWidget* page = MacSubTabPage(row({_reqQueueBtn, _reqSpotBtn}), {_reqQueue, _reqSpot});
  _pages.insert(QStringLiteral("requests"), page);
}
