// The Update page: the installed and the published version, the update check
// against the update service, the two installs (the private Node.js runtime
// and the plug-in update with the wall files) with their shared progress bar,
// and the footer links to the maker's pages.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/settings/InfoView.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
#include "booth/settings/SettingsParts.h"
#include "platform/Http.h"
#include "platform/NodeRuntime.h"
#include "platform/PlatformInternal.h"
#include "platform/PlatformMac.h"
#include "platform/ServiceAddresses.h"
#include "platform/UpdateInstall.h"

#include <QApplication>
#include <QBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
#include <QThread>
#include <memory>
#include <utility>

namespace {

constexpr int kCheckTimeoutMs = 20000;

// Work off the main thread whose result reaches the controller on the main
// thread, and only while the controller exists.
// The worker threads not yet deleted (main thread only). Each is deleted once
// its result has been handed over; the application's end waits a little for
// the rest (their results never came to the main thread) and deletes those
// that have ended.
QSet<QThread*>& Workers() {
  static QSet<QThread*> workers;
  return workers;
}
constexpr int kWorkerEndWaitMs = 2000;

void EndWorkers() {
  const QSet<QThread*> left = std::exchange(Workers(), {});
  for (QThread* t : left)
    if (t->wait(kWorkerEndWaitMs)) delete t;
}

template <typename Result>
void OffMain(MacBoothController* booth, std::function<Result()> work,
             std::function<void(MacBoothController*, const Result&)> then) {
  auto result = std::make_shared<Result>();
  QThread* thread = QThread::create([work, result] { *result = work(); });
  static const QCoreApplication* endsWorkers = nullptr;
  if (endsWorkers != qApp) {
    endsWorkers = qApp;
    qAddPostRoutine(&EndWorkers);
  }
  Workers().insert(thread);
  QPointer<MacBoothController> alive(booth);
  QObject::connect(thread, &QThread::finished, qApp, [thread, alive, result, then] {
    if (alive) then(alive, *result);
    // Finished is its last signal: the thread ends at once.
    if (Workers().remove(thread) && thread->wait(kWorkerEndWaitMs)) delete thread;
  });
  thread->start();
}

// A progress report from an installer's thread, handed to the main thread.
struct ProgressRelay {
  QPointer<MacBoothController> booth;
  static void Report(int percent, void* ctx) {
    auto* relay = static_cast<ProgressRelay*>(ctx);
    QMetaObject::invokeMethod(
        qApp,
        [relay, percent] {
          if (relay->booth) relay->booth->setProgress(percent);
        },
        Qt::QueuedConnection);
  }
};

// Runs one of the platform's installers off the main thread, its progress
// shown as it comes; `then` gets the result and its message (the fallback
// when the installer gave none) on the main thread.
void RunInstall(MacBoothController* booth, bool (*install)(std::string&, PlatformProgressFn, void*),
                const QString& fallback, std::function<void(MacBoothController*, bool, const QString&)> then) {
  booth->setProgress(0);
  auto relay = std::make_shared<ProgressRelay>();
  relay->booth = booth;
  struct Outcome {
    bool ok = false;
    std::string message;
  };
  OffMain<Outcome>(
      booth,
      [relay, install] {
        Outcome o;
        o.ok = install(o.message, &ProgressRelay::Report, relay.get());
        return o;
      },
      [relay, fallback, then](MacBoothController* b, const Outcome& o) {
        then(b, o.ok, o.message.empty() ? fallback : QString::fromStdString(o.message));
      });
}

QString Say(const QString& english) { return MacPhrase(MacAppliedLang(), english); }

void SetLine(QLabel* line, const QString& english) {
  if (!line) return;
  line->setProperty("macEng", english);
  line->setText(Say(english));
}

}  // namespace

QString MacInstalledVersion() {
  QString v;
  const QString bundle = MacCodeBundle();
  if (!bundle.isEmpty()) v = QString::fromStdString(BundleShortVersion(bundle.toStdString()));
  if (v.isEmpty()) v = QString::fromStdString(PlatformVersionText());
  return v.isEmpty() ? QStringLiteral("0.89.4") : v;
}

void MacBuildUpdatePage(MacBoothController* b) {
  b->_localVer = b->label(QStringLiteral("This Mac  0.89.4"));
  b->_localVer->setObjectName(QStringLiteral("dyn"));
  b->_remoteVer = b->label(QStringLiteral("Latest  Install Node first"));
  b->_remoteVer->setObjectName(QStringLiteral("dyn"));
  b->_updStatus =
      b->label(b->_setup ? QStringLiteral("Install Node first") : QStringLiteral("Checking for updates..."));
  b->_updStatus->setFont(MacFont(13, QFont::DemiBold));
  QPalette pal = b->_updStatus->palette();
  pal.setColor(QPalette::WindowText, MacAccent());
  b->_updStatus->setPalette(pal);
  b->_updGo = b->button(QStringLiteral("Update"), &MacBoothController::installPlugin);
  b->_updGo->setObjectName(QStringLiteral("updGo"));
  b->_updGo->hide();
  b->_nodeBtn = b->button(QStringLiteral("Install Node"), &MacBoothController::installNode);
  b->_nodeBtn->setObjectName(QStringLiteral("nodeBtn"));
  b->_nodeHelp = b->label(QStringLiteral("Needed for guest phones and the booth page. TAVRO keeps its own copy."));
  b->_nodeBar = new QProgressBar;
  b->_nodeBar->setRange(0, 100);
  b->_nodeBar->setValue(0);
  b->_nodeBar->setTextVisible(false);
  b->_nodeBar->setFixedWidth(280);
  b->_nodeBar->hide();
  b->_nodePct = b->label(QStringLiteral("0%"));
  b->_nodePct->setObjectName(QStringLiteral("dyn"));
  b->_nodePct->hide();
  b->_updNotes = new MacInfoView;
  b->_updNotes->setText(QStringLiteral("No changelog yet."));
  auto* scroll = new QScrollArea;
  scroll->setWidget(b->_updNotes);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumHeight(420);
  b->_updNotesScroll = scroll;
  b->_updHead =
      MacSettingsPage({MacSection(QStringLiteral("UPDATE")), b->_localVer, b->_remoteVer, b->_updStatus,
                       MacActions({b->_updGo, b->_nodeBtn}), b->_nodeHelp, MacActions({b->_nodeBar, b->_nodePct})});
  auto* host = new QWidget;
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  column->addWidget(b->_updHead);
  auto* notesBox = new QWidget;
  auto* notesLine = new QHBoxLayout(notesBox);
  notesLine->setContentsMargins(12, 0, 12, 0);
  notesLine->addWidget(scroll);
  column->addWidget(notesBox, 1);
  b->_updHost = host;
  b->_settings->addPage(QStringLiteral("update"), host);
}

void MacBoothController::layoutUpdatePage() {
  // The page lays itself out; the change list follows the width it is given.
  if (_updNotes) _updNotes->refit();
}

void MacBoothController::checkUpdate() {
  if (!PlatformOwnNode()) {
    if (_remoteVer)
      _remoteVer->setText(Say(QStringLiteral("Latest")) + QStringLiteral("  ") +
                          Say(QStringLiteral("Install Node first")));
    SetLine(_updStatus, QStringLiteral("Install Node first"));
    if (_updGo) _updGo->hide();
    return;
  }
  SetLine(_updStatus, QStringLiteral("Checking for updates..."));
  struct Reply {
    bool reached = false;
    std::string body;
  };
  OffMain<Reply>(
      this,
      [] {
        Reply r;
        ServiceApplyTrust();
        const ServiceAddress service = UpdateServiceAddress();
        r.reached =
            HttpGetEx(service.host.c_str(), service.port, true, "/mac/update.json", r.body, true, kCheckTimeoutMs);
        return r;
      },
      [](MacBoothController* b, const Reply& r) {
        if (!PlatformOwnNode()) return;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.body));
        const QString latest = Say(QStringLiteral("Latest")) + QStringLiteral("  ");
        if (!r.reached || !doc.isObject()) {
          if (b->_remoteVer) b->_remoteVer->setText(latest + Say(QStringLiteral("Not available")));
          SetLine(b->_updStatus, QStringLiteral("Could not reach the update server."));
          if (b->_updGo) b->_updGo->hide();
          if (b->_updateBadge) b->_updateBadge->hide();
          return;
        }
        const QJsonObject info = doc.object();
        const QString published = MacStr(info.value(QStringLiteral("version"))).trimmed();
        const QString installed = MacInstalledVersion();
        if (b->_remoteVer)
          b->_remoteVer->setText(latest + (published.isEmpty() ? Say(QStringLiteral("Not available")) : published));
        if (b->_localVer) b->_localVer->setText(Say(QStringLiteral("This Mac")) + QStringLiteral("  ") + installed);
        const bool ready = PlatformWallFilesReady();
        const bool marked = PlatformWebsiteUpdated();
        const bool newer = !published.isEmpty() && MacVersionValue(published) > MacVersionValue(installed);
        bool showGo = true;
        if (!marked) {
          SetLine(b->_updStatus, QStringLiteral("Tap Update. TAVRO downloads from the update server."));
        } else if (ready) {
          SetLine(b->_updStatus,
                  newer ? QStringLiteral("Update available") : QStringLiteral("TAVRO VDJ Plugin is up to date."));
          showGo = newer;
        } else {
          SetLine(b->_updStatus, QStringLiteral("Tap Update. The wall files download from the update server."));
        }
        if (b->_updGo) b->_updGo->setVisible(showGo);
        if (b->_updateBadge) {
          b->_updateBadge->setNotice(true);
          MacSetTitle(b->_updateBadge, !ready  ? QStringLiteral("TAP UPDATE FOR THE WALL FILES")
                                       : newer ? QStringLiteral("UPDATE AVAILABLE. CLICK TO UPDATE")
                                               : QStringLiteral("VDJ PLUGIN UP TO DATE"));
          b->_updateBadge->setOn(ready && !newer);
          b->_updateBadge->setVisible(!b->_setup);
        }
        QString notes = MacStr(info.value(QStringLiteral("changelog")));
        if (notes.isEmpty()) notes = MacStr(info.value(QStringLiteral("notes")));
        if (b->_updNotes) b->_updNotes->setText(notes.isEmpty() ? QStringLiteral("No changelog yet.") : notes);
      });
}

void MacBoothController::setProgress(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (_nodeBar) {
    _nodeBar->setValue(percent);
    _nodeBar->show();
  }
  if (_nodePct) {
    _nodePct->setText(QStringLiteral("%1%").arg(percent));
    _nodePct->show();
  }
}

void MacBoothController::installNode(QWidget*) {
  if (_installing || PlatformOwnNode()) return;
  _installing = true;
  if (_nodeBtn) {
    _nodeBtn->setEnabled(false);
    _nodeBtn->setOn(false);
    MacSetTitle(_nodeBtn, QStringLiteral("Installing Node..."));
  }
  SetLine(_nodeHelp, QStringLiteral("Downloading Node. Keep VirtualDJ open."));
  if (_status) _status->setText(Say(QStringLiteral("Downloading Node. Keep VirtualDJ open.")));
  SetLine(_updStatus, QStringLiteral("Installing Node..."));
  RunInstall(this, &PlatformInstallNode, QStringLiteral("Could not install Node. Check the venue internet."),
             [](MacBoothController* b, bool ok, const QString& message) { b->finishInstall(ok, message); });
}

void MacBoothController::finishInstall(bool ok, const QString& message) {
  _installing = false;
  if (ok) {
    setProgress(100);
    applySetup();
    if (_status) _status->setText(Say(QStringLiteral("Node is installed. Tap Update.")));
    SetLine(_updStatus, QStringLiteral("Tap Update. TAVRO downloads from the update server."));
    showPage(QStringLiteral("settings"));
    showSet(QStringLiteral("update"));
    checkUpdate();
    return;
  }
  applySetup();
  if (_status) _status->setText(Say(message));
  SetLine(_updStatus, message);
}

void MacBoothController::installPlugin(QWidget*) {
  if (_installing) return;
  _installing = true;
  if (_updGo) _updGo->setEnabled(false);
  SetLine(_updStatus, PlatformWallFilesReady()
                          ? QStringLiteral("Downloading the Mac update. Keep VirtualDJ open.")
                          : QStringLiteral("Downloading the wall from the update server. Keep VirtualDJ open."));
  RunInstall(this, &PlatformInstallPluginUpdate, QStringLiteral("Could not install the update."),
             [](MacBoothController* b, bool ok, const QString& message) {
               b->_installing = false;
               if (b->_updGo) b->_updGo->setEnabled(true);
               b->setProgress(ok ? 100 : 0);
               SetLine(b->_updStatus, message);
               if (b->_status) b->_status->setText(Say(message));
               if (!ok) return;
               b->applySetup();
               if (!b->_setup && PlatformWallFilesReady()) {
                 if (b->_updGo) b->_updGo->hide();
                 MacStartWall(b, gPort);
                 b->showPage(QStringLiteral("messages"));
                 b->startPolling();
               }
             });
}

namespace {

// The maker's pages (settings: TAVRO_SITE, TAVRO_DISCORD, TAVRO_FACEBOOK).
QString PageAddress(const char* env, const char* fallback) {
  const QByteArray v = qgetenv(env);
  return v.isEmpty() ? QString::fromLatin1(fallback) : QString::fromUtf8(v);
}

}  // namespace

void MacBoothController::openDiscord(QWidget*) { open(PageAddress("TAVRO_DISCORD", "https://discord.com/")); }
void MacBoothController::openFacebook(QWidget*) { open(PageAddress("TAVRO_FACEBOOK", "https://www.facebook.com/")); }
void MacBoothController::openSite(QWidget*) {
  const ServiceAddress service = UpdateServiceAddress();
  open(PageAddress("TAVRO_SITE", ("https://" + service.host + "/").c_str()));
}

void MacBoothController::openUpdate(QWidget*) {
  showPage(QStringLiteral("settings"));
  showSet(QStringLiteral("update"));
}
