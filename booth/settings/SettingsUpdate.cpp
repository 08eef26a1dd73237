// The Update page: the installed and the published version, the update check
// against the update service, the two installs (the private Node.js runtime
// and the plug-in update with the wall files) with their shared progress bar,
// and the addresses of the maker's pages the footer links to.
#include "booth/settings/SettingsUpdate.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothMirror.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBtn.h"
#include "booth/pane/BoothVoice.h"
#include "booth/pane/PaneKit.h"
#include "booth/settings/InfoView.h"
#include "booth/settings/SettingsFrame.h"
#include "booth/settings/SettingsLogic.h"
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
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Runs the update check and the two installs on worker threads and brings their results back to
// the page's widgets on the main thread. OffMain is the one path for that: the work fills a shared
// result, and the follow-up is dropped when the page is gone. runInstall adds a progress relay on
// top of it and ends in finishInstall or pluginInstalled. An own Node comes first, since
// checkUpdate stops without it. _installing lets one install run at a time, because both share the
// bar and the status line.
constexpr int kCheckTimeoutMs = 20000;

// Work off the main thread whose result reaches the page on the main thread,
// and only while the page exists.
// The worker threads not yet deleted (main thread only). Each is deleted once
// its result has been handed over; the application's end waits a little for
// the rest (their results never came to the main thread) and deletes those
// that have ended.
QSet<QThread*>& Workers() {
  static QSet<QThread*> workers;
  return workers;
}
// The wait is for each thread in turn, so three workers still busy at the application's end can
// hold it up for 6000 ms.
constexpr int kWorkerEndWaitMs = 2000;

void EndWorkers() {
  // The set is emptied before the waiting starts, so a thread has one deleter: the finished
  // handler deletes just what it can still remove from the set.
  const QSet<QThread*> left = std::exchange(Workers(), {});
  // A thread that outlasts the wait is left alone, because destroying a QThread that is still
  // running brings the program down.
  for (QThread* t : left)
    if (t->wait(kWorkerEndWaitMs)) delete t;
}

template <typename Result>
void OffMain(MacUpdatePage* page, std::function<Result()> work,
             std::function<void(MacUpdatePage*, const Result&)> then) {
  // Shared by the worker and the finished handler. The worker writes it before the thread finishes
  // and the handler reads it afterwards, so no lock is needed.
  auto result = std::make_shared<Result>();
  QThread* thread = QThread::create([work, result] { *result = work(); });
  static const QCoreApplication* endsWorkers = nullptr;
  // Qt runs a post routine once, when the application object goes. Comparing with qApp registers
  // it once per application object, not once per worker.
  if (endsWorkers != qApp) {
    endsWorkers = qApp;
    qAddPostRoutine(&EndWorkers);
  }
  Workers().insert(thread);
  // Checked on the main thread in the handler, where the page also lives, so the page cannot
  // vanish between the check and the call.
  QPointer<MacUpdatePage> alive(page);
  // With qApp as the context the handler runs on the main thread. The thread is cleaned up there
  // even when the page is gone and the result is thrown away.
  QObject::connect(thread, &QThread::finished, qApp, [thread, alive, result, then] {
    if (alive) then(alive, *result);
    // Finished is its last signal: the thread ends at once.
    if (Workers().remove(thread) && thread->wait(kWorkerEndWaitMs)) delete thread;
  });
  thread->start();
}

// A progress report from an installer's thread, handed to the main thread.
struct ProgressRelay {
  QPointer<MacUpdatePage> page;
  // A static function with a context pointer, the form in which MacInstaller takes its progress
  // callback; it runs on the installer's thread and must not touch the page.
  static void Report(int percent, void* ctx) {
    auto* relay = static_cast<ProgressRelay*>(ctx);
    // The relay travels as a bare pointer. The lambdas runInstall gives to OffMain hold it until
    // the finished handler is done, and reports queued before the finish are delivered before it.
    QMetaObject::invokeMethod(
        qApp,
        [relay, percent] {
          if (relay->page) relay->page->setProgress(percent);
        },
        Qt::QueuedConnection);
  }
};

QString Say(const QString& english) { return MacPhrase(MacAppliedLang(), english); }

void SetLine(QLabel* line, const QString& english) {
  if (!line) return;
  // The English text stays on the label, since the shown text may be a translation that cannot be
  // turned back.
  line->setProperty("macEng", english);
  line->setText(Say(english));
}

// A version line, "Head  value": the head is a booth word; the value a version
// as it came or, with phrase, a booth text. Both are kept on the line, which
// the caption walk leaves alone, so a language change draws it again whole.
void SetVersionLine(QLabel* line, const QString& head, const QString& value, bool phrase) {
  if (!line) return;
  line->setProperty("macHead", head);
  line->setProperty("macValue", value);
  line->setProperty("macValueIsPhrase", phrase);
  // "This Mac" with the value 0.89.4 gives "This Mac  0.89.4" in English; a version is never sent
  // through the phrase lookup, a text such as "Not available" is.
  line->setText(Say(head) + QStringLiteral("  ") + (phrase ? Say(value) : value));
}

void RedrawVersionLine(QLabel* line) {
  // A label that never went through SetVersionLine has no macHead and is left as it is.
  if (line && line->property("macHead").isValid())
    SetVersionLine(line, line->property("macHead").toString(), line->property("macValue").toString(),
                   line->property("macValueIsPhrase").toBool());
}

// The maker's pages: a setting, else the fallback.
QString PageAddress(const char* env, const QString& fallback) {
  const QByteArray v = qgetenv(env);
  // A variable that is set but empty counts as not set.
  return v.isEmpty() ? fallback : QString::fromUtf8(v);
}

}  // namespace

// Tries the code bundle's version first, then the platform's text, then a fixed number, so the
// version line and the comparison in checkUpdate have a value to work with.
QString MacInstalledVersion() {
  QString v;
  const QString bundle = MacCodeBundle();
  if (!bundle.isEmpty()) v = QString::fromStdString(BundleShortVersion(bundle.toStdString()));
  if (v.isEmpty()) v = QString::fromStdString(PlatformVersionText());
  return v.isEmpty() ? QStringLiteral("0.89.4") : v;
}

MacUpdatePage::MacUpdatePage(const MacPaneDoors& doors, bool setup, QObject* parent)
    : MacPane(doors, parent), _setup(setup) {}

MacUpdatePage::~MacUpdatePage() = default;

QWidget* MacUpdatePage::build() {
  _localVer = MacLabel(QString());
  _localVer->setObjectName(QStringLiteral("dyn"));
  SetVersionLine(_localVer, QStringLiteral("This Mac"), MacInstalledVersion(), false);
  _remoteVer = MacLabel(QString());
  _remoteVer->setObjectName(QStringLiteral("dyn"));
  SetVersionLine(_remoteVer, QStringLiteral("Latest"), QStringLiteral("Install Node first"), true);
  // The set-up flag just picks the first status text; build starts no check, so the text stands
  // until checkUpdate or an install changes it.
  _updStatus = MacLabel(_setup ? QStringLiteral("Install Node first") : QStringLiteral("Checking for updates..."));
  _updStatus->setFont(MacFont(13, QFont::DemiBold));
  QPalette pal = _updStatus->palette();
  pal.setColor(QPalette::WindowText, MacAccent());
  _updStatus->setPalette(pal);
  _updGo = button(QStringLiteral("Update"), &MacUpdatePage::installPlugin);
  _updGo->setObjectName(QStringLiteral("updGo"));
  // Hidden until a check has decided that there is something to fetch.
  _updGo->hide();
  _nodeBtn = button(QStringLiteral("Install Node"), &MacUpdatePage::installNode);
  _nodeBtn->setObjectName(QStringLiteral("nodeBtn"));
  _nodeHelp = MacLabel(QStringLiteral("Needed for guest phones and the booth page. TAVRO keeps its own copy."));
  _nodeBar = new QProgressBar;
  _nodeBar->setRange(0, 100);
  _nodeBar->setValue(0);
  _nodeBar->setTextVisible(false);
  _nodeBar->setFixedWidth(280);
  // The bar and its percentage stay hidden until the first setProgress, which both installs call
  // at their start.
  _nodeBar->hide();
  _nodePct = MacLabel(QStringLiteral("0%"));
  _nodePct->setObjectName(QStringLiteral("dyn"));
  _nodePct->hide();
  _updNotes = new MacInfoView;
  _updNotes->setText(QStringLiteral("No changelog yet."));
  auto* scroll = new QScrollArea;
  scroll->setWidget(_updNotes);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumHeight(420);
  _updNotesScroll = scroll;
  _updHead = MacSettingsPage({MacSection(QStringLiteral("UPDATE")), _localVer, _remoteVer, _updStatus,
                              MacActions({_updGo, _nodeBtn}), _nodeHelp, MacActions({_nodeBar, _nodePct})});
  auto* host = new QWidget;
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  column->addWidget(_updHead);
  auto* notesBox = new QWidget;
  auto* notesLine = new QHBoxLayout(notesBox);
  notesLine->setContentsMargins(12, 0, 12, 0);
  notesLine->addWidget(scroll);
  column->addWidget(notesBox, 1);
  _updHost = host;
  return host;
}

// These four give the text as shown, in the booth language, and an empty string before the page is
// built.
QString MacUpdatePage::statusText() const { return _updStatus ? _updStatus->text() : QString(); }
QString MacUpdatePage::latestText() const { return _remoteVer ? _remoteVer->text() : QString(); }
QString MacUpdatePage::percentText() const { return _nodePct ? _nodePct->text() : QString(); }
QString MacUpdatePage::notesText() const { return _updNotes ? _updNotes->text() : QString(); }

void MacUpdatePage::languageChanged(const QString& lang) {
  // The version lines are redrawn through MacAppliedLang, not through lang, so the new language
  // must already be applied when this is called.
  MacPane::languageChanged(lang);
  RedrawVersionLine(_localVer);
  RedrawVersionLine(_remoteVer);
}

void MacUpdatePage::layoutUpdatePage() {
  // The page lays itself out; the change list follows the width it is given.
  if (_updNotes) _updNotes->refit();
}

void MacUpdatePage::setSetup(bool setup) {
  _setup = setup;
  // The button and the help line follow the Node that is really there, not the setup argument, so
  // calling this again after an install brings both up to date.
  const bool ownNode = PlatformOwnNode();
  if (_nodeBtn) {
    _nodeBtn->show();
    if (ownNode) {
      _nodeBtn->setOn(true);
      _nodeBtn->setEnabled(false);
      _nodeBtn->setBadge(true);
      MacSetTitle(_nodeBtn, QStringLiteral("Node installed"));
      _nodeBtn->setOnColor(MacRgb(16, 140, 78));
      _nodeBtn->setInkColor(QColor(Qt::white));
    } else {
      _nodeBtn->setOn(false);
      // A set-up change in the middle of an install must not make the button pressable again.
      _nodeBtn->setEnabled(!_installing);
      _nodeBtn->setBadge(false);
      MacSetTitle(_nodeBtn, QStringLiteral("Install Node"));
      _nodeBtn->setInkColor(std::nullopt);
    }
  }
  if (_nodeHelp) {
    // Also replaces the "Downloading Node" text that installNode leaves in this line.
    SetLine(_nodeHelp,
            ownNode
                ? QStringLiteral("Node installed means TAVRO's own Node is on this Mac. Guest phones use that copy.")
                : QStringLiteral("Needed for guest phones and the booth page. TAVRO keeps its own copy."));
    _nodeHelp->show();
  }
}

void MacUpdatePage::checkUpdate() {
  if (!PlatformOwnNode()) {
    SetVersionLine(_remoteVer, QStringLiteral("Latest"), QStringLiteral("Install Node first"), true);
    SetLine(_updStatus, QStringLiteral("Install Node first"));
    if (_updGo) _updGo->hide();
    return;
  }
  SetLine(_updStatus, QStringLiteral("Checking for updates..."));
  struct Reply {
    bool reached = false;
    std::string body;
  };
  // The request may take up to kCheckTimeoutMs, 20 seconds, so it runs on a worker and the booth
  // stays usable meanwhile.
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
      [](MacUpdatePage* p, const Reply& r) {
        // Asked again because the answer can come long after the check began.
        if (!PlatformOwnNode()) return;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.body));
        // An answer that is not a JSON object, such as a web page sent in its place, is treated
        // like no answer: no Update button and an empty badge.
        if (!r.reached || !doc.isObject()) {
          SetVersionLine(p->_remoteVer, QStringLiteral("Latest"), QStringLiteral("Not available"), true);
          SetLine(p->_updStatus, QStringLiteral("Could not reach the update server."));
          if (p->_updGo) p->_updGo->hide();
          emit p->badgeChanged(QString(), false);
          return;
        }
        const QJsonObject info = doc.object();
        const QString published = MacStr(info.value(QStringLiteral("version"))).trimmed();
        const QString installed = MacInstalledVersion();
        // Without a published version the line says "Not available" as a phrase, and newer below
        // stays false.
        SetVersionLine(p->_remoteVer, QStringLiteral("Latest"),
                       published.isEmpty() ? QStringLiteral("Not available") : published, published.isEmpty());
        // Read again with each answer, since an install may have changed the version after the
        // page was built.
        SetVersionLine(p->_localVer, QStringLiteral("This Mac"), installed, false);
        const bool ready = PlatformWallFilesReady();
        const bool marked = PlatformWebsiteUpdated();
        const bool newer = !published.isEmpty() && MacVersionValue(published) > MacVersionValue(installed);
        bool showGo = true;
        // Without the mark the button is offered whatever the versions say. With the mark and the
        // wall files it needs a newer version: 0.89.4 published over 0.89.4 installed hides it.
        // With the mark but no wall files it is offered to fetch them.
        if (!marked) {
          SetLine(p->_updStatus, QStringLiteral("Tap Update. TAVRO downloads from the update server."));
        } else if (ready) {
          SetLine(p->_updStatus,
                  newer ? QStringLiteral("Update available") : QStringLiteral("TAVRO VDJ Plugin is up to date."));
          showGo = newer;
        } else {
          SetLine(p->_updStatus, QStringLiteral("Tap Update. The wall files download from the update server."));
        }
        if (p->_updGo) p->_updGo->setVisible(showGo);
        // Missing wall files outrank a newer version in the badge; the flag is true just when the
        // files are there and nothing newer is published.
        emit p->badgeChanged(!ready  ? QStringLiteral("TAP UPDATE FOR THE WALL FILES")
                             : newer ? QStringLiteral("UPDATE AVAILABLE. CLICK TO UPDATE")
                                     : QStringLiteral("VDJ PLUGIN UP TO DATE"),
                             ready && !newer);
        QString notes = MacStr(info.value(QStringLiteral("changelog")));
        // "notes" is read when "changelog" is missing or empty.
        if (notes.isEmpty()) notes = MacStr(info.value(QStringLiteral("notes")));
        if (p->_updNotes) p->_updNotes->setText(notes.isEmpty() ? QStringLiteral("No changelog yet.") : notes);
      });
}

void MacUpdatePage::setProgress(int percent) {
  // Keeps the bar and the text in step for odd reports: 130 shows as 100% and -1 as 0%.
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

// Runs one of the installers off the main thread, its progress shown as it
// comes; `then` gets the result and its message (the fallback when the
// installer gave none) on the main thread, while the page exists.
void MacUpdatePage::runInstall(const MacInstaller& install, const QString& fallback,
                               void (MacUpdatePage::*then)(bool ok, const QString& message)) {
  // Shows the bar at zero before the installer's first report and clears what an earlier install
  // left.
  setProgress(0);
  // Shared, because the worker and the finished handler both need it and this method returns long
  // before they are done.
  auto relay = std::make_shared<ProgressRelay>();
  relay->page = this;
  struct Outcome {
    bool ok = false;
    std::string message;
  };
  OffMain<Outcome>(
      this,
      [relay, install] {
        Outcome o;
        // The installer fills the message in place. An empty one becomes the fallback whatever the
        // result, so a plug-in installer has to give a text for success as well.
        o.ok = install(o.message, &ProgressRelay::Report, relay.get());
        return o;
      },
      [relay, fallback, then](MacUpdatePage* p, const Outcome& o) {
        (p->*then)(o.ok, o.message.empty() ? fallback : QString::fromStdString(o.message));
      });
}

void MacUpdatePage::installNode(QWidget*) {
  // The page's own flag stops a second install while one runs; with an own Node in place there is
  // nothing to do.
  if (_installing || PlatformOwnNode()) return;
  _installing = true;
  if (_nodeBtn) {
    _nodeBtn->setEnabled(false);
    _nodeBtn->setOn(false);
    MacSetTitle(_nodeBtn, QStringLiteral("Installing Node..."));
  }
  SetLine(_nodeHelp, QStringLiteral("Downloading Node. Keep VirtualDJ open."));
  voice().say(QStringLiteral("Downloading Node. Keep VirtualDJ open."));
  SetLine(_updStatus, QStringLiteral("Installing Node..."));
  // An installer set in _installers takes the place of the platform's; both have the same
  // signature, so the rest of the path does not change.
  runInstall(_installers.node ? _installers.node : MacInstaller(&PlatformInstallNode),
             QStringLiteral("Could not install Node. Check the venue internet."), &MacUpdatePage::finishInstall);
}

void MacUpdatePage::finishInstall(bool ok, const QString& message) {
  // Cleared before setupChanged, because setSetup, which the booth calls in answer, enables the
  // Node button by this flag.
  _installing = false;
  if (ok) {
    setProgress(100);
    emit setupChanged();
    voice().say(QStringLiteral("Node is installed. Tap Update."));
    SetLine(_updStatus, QStringLiteral("Tap Update. TAVRO downloads from the update server."));
    emit shown();
    // The check has to wait until here: without an own Node it would have stopped at "Install Node
    // first".
    checkUpdate();
    return;
  }
  // Emitted after a failure too, so that setSetup gives the button its "Install Node" title back
  // and the DJ can try again.
  emit setupChanged();
  voice().say(message);
  SetLine(_updStatus, message);
}

void MacUpdatePage::installPlugin(QWidget*) {
  // The same flag as in installNode, so neither install can start while the other is under way.
  if (_installing) return;
  _installing = true;
  if (_updGo) _updGo->setEnabled(false);
  SetLine(_updStatus, PlatformWallFilesReady()
                          ? QStringLiteral("Downloading the Mac update. Keep VirtualDJ open.")
                          : QStringLiteral("Downloading the wall from the update server. Keep VirtualDJ open."));
  runInstall(_installers.plugin ? _installers.plugin : MacInstaller(&PlatformInstallPluginUpdate),
             QStringLiteral("Could not install the update."), &MacUpdatePage::pluginInstalled);
}

void MacUpdatePage::pluginInstalled(bool ok, const QString& message) {
  _installing = false;
  if (_updGo) _updGo->setEnabled(true);
  // A failure puts the bar back to zero but leaves it on view.
  setProgress(ok ? 100 : 0);
  SetLine(_updStatus, message);
  voice().say(message);
  if (!ok) return;
  // The booth works set-up mode out again and tells the page (setSetup) before this returns.
  emit setupChanged();
  // _setup is read after the signal, so it already holds the new mode. wallReady goes out when
  // set-up is over and the wall files are there; a failed install returned earlier.
  if (!_setup && PlatformWallFilesReady()) {
    if (_updGo) _updGo->hide();
    emit wallReady();
  }
}

QString MacMakerAddress(MacMakerPage page) {
  switch (page) {
    case MacMakerPage::Discord: return PageAddress("TAVRO_DISCORD", QStringLiteral("https://discord.com/"));
    case MacMakerPage::Facebook: return PageAddress("TAVRO_FACEBOOK", QStringLiteral("https://www.facebook.com/"));
    case MacMakerPage::Site: break;
  }
  // The site's fallback is built from the update service's host, so it follows that setting; a
  // page value outside the cases ends here too.
  return PageAddress("TAVRO_SITE",
                     QStringLiteral("https://%1/").arg(QString::fromStdString(UpdateServiceAddress().host)));
}
