// The booth window and its two hosts: the moderator application and a window
// inside the plug-in's host process.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/BoothPhrases.h"
#include "booth/MacBoothController.h"
#include "booth/MacViews.h"
#include "booth/settings/SettingsUpdate.h"
#include "standin/darwin/DistributedNotify.h"
#include "standin/darwin/Launch.h"
#include "standin/darwin/ProcessPath.h"
#include "standin/darwin/RunningApps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <unistd.h>

// Shows the booth either in a window of this process or through a separate helper application, and
// keeps that window inside the usable screen area. MacEnsureStep takes the port from an address,
// then shows its own window when it is the helper; otherwise it launches the helper and falls back
// to its own window. MacDockWindow turns Qt events into controller calls, which lead back to
// MacPlaceAboveDock. The file's flags tell placements from user resizes, and MacCloseStep takes
// down helper, controller and window.
const char* const kMacModeratorBundleId = "invalid.tavro.moderator";
const char* const kMacPortNotification = "invalid.tavro.moderator.port";

// Replaced by MacEnsureStep when its address names a port; handed to the helper at launch and in
// each notification.
int gPort = 8787;

namespace {

MacBoothController* gBooth = nullptr;
QPointer<MacDockWindow> gWindow;
// The window's address for readers on other threads; it does not keep the window alive.
std::atomic<void*> gWindowPtr {nullptr};
// True only while MacCloseStep closes the window; at other times a close just hides it.
bool gAllowClose = false;
// Nothing sets this back: after one user resize, placements no longer impose the preferred size.
bool gUserResized = false;
// Counts how often the preferred size was imposed. Values 0 to 4 pass the test, so it happens at
// most five times, even if the window system keeps refusing the size.
int gPreferredTries = 0;
bool gOwnGeometry = false;  // a placement is changing the window

// Can still return null when there is no screen at all, so callers check.
QScreen* ScreenOf(QWidget* window) {
  QScreen* s = window ? window->screen() : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s && !QGuiApplication::screens().isEmpty()) s = QGuiApplication::screens().first();
  return s;
}

// Leaves a 12 pixel gap on each side: 1440x900 becomes 1416x876. If that leaves under 200 either
// way, the gap is dropped.
QRect AreaOf(QScreen* s) {
  const QRect vis = s->availableGeometry();
  QRect A = vis.adjusted(12, 12, -12, -12);
  if (A.width() < 200 || A.height() < 200) A = vis;
  return A;
}

QMargins FrameMargins(QWidget* w) {
  const QRect frame = w->frameGeometry();
  const QRect inner = w->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

// Moves the rectangle inside A per axis, its far edge winning when larger.
QRect Inside(QRect F, const QRect& A) {
  // With A from 12 to 1428, a 1020 wide rectangle at 600 would end at 1620, so x becomes 408.
  int x = std::max(F.x(), A.x());
  if (x + F.width() > A.x() + A.width()) x = A.x() + A.width() - F.width();
  int y = std::max(F.y(), A.y());
  if (y + F.height() > A.y() + A.height()) y = A.y() + A.height() - F.height();
  F.moveTo(x, y);
  return F;
}

// The zero timer lets the current move or resize event finish first. The flag is read when the
// timer fires, so a user resize made meanwhile still cancels the placement.
void QueuePlacement(bool onlyBeforeUserResize) {
  QTimer::singleShot(0, qApp, [onlyBeforeUserResize] {
    if (onlyBeforeUserResize && gUserResized) return;
    MacPlaceAboveDock(gWindow);
  });
}

}  // namespace

MacBoothController* MacBooth() { return gBooth; }
QWidget* MacBoothWindowWidget() { return gWindow; }
void* MacBoothWindowPointer() { return gWindowPtr.load(); }

bool MacIsHelper() {
  const std::string bundle = DarwinBundleOfExecutable(DarwinSelfPath());
  return !bundle.empty() && DarwinInfoPlistString(bundle, "CFBundleIdentifier") == kMacModeratorBundleId;
}

void MacApplyDockIcon() {
  const QString path = MacCodeResources() + QStringLiteral("/tavro-mark.png");
  QIcon icon(path);
  if (QFileInfo::exists(path) && !icon.isNull()) QApplication::setWindowIcon(icon);
}

// The largest content whose frame still fits the area: 1416x876 with a 28 pixel title bar gives
// 1416x848. With no window or screen the size is invalid (-1), which fails the callers' tests for
// 200.
QSize MacContentCap(QWidget* window) {
  if (!window) return {};
  QScreen* s = ScreenOf(window);
  if (!s) return {};
  const QRect A = AreaOf(s);
  const QMargins m = FrameMargins(window);
  return QSize(std::max(A.width() - m.left() - m.right(), 0), std::max(A.height() - m.top() - m.bottom(), 0));
}

// Works on the frame rectangle: preferred size, trim to the area, move inside, then apply. The
// placing flag stops nested calls from events raised here, so each exit must clear it.
void MacPlaceAboveDock(QWidget* window) {
  static bool placing = false;
  if (!window || placing) return;
  placing = true;
  QScreen* s = ScreenOf(window);
  if (!s) {
    placing = false;
    return;
  }
  const QRect A = AreaOf(s);
  const QMargins m = FrameMargins(window);
  QRect F = window->frameGeometry();
  if (!gUserResized && gPreferredTries <= 4) {
    const QSize content(std::min(1020, A.width()), std::min(720, A.height()));
    const QSize frame(content.width() + m.left() + m.right(), content.height() + m.top() + m.bottom());
    // Differences of up to 2 pixels are accepted and do not use up a try.
    if (std::abs(F.width() - frame.width()) > 2 || std::abs(F.height() - frame.height()) > 2) {
      F.setSize(frame);
      ++gPreferredTries;
    }
  }
  F.setWidth(std::min(F.width(), A.width()));
  F.setHeight(std::min(F.height(), A.height()));
  F = Inside(F, A);
  const QSize C = MacContentCap(window);
  auto* dock = qobject_cast<MacDockWindow*>(window);
  if (dock && C.width() >= 200 && C.height() >= 200) {
    // The limits go in before the geometry, because Qt clamps setGeometry to the limits in force.
    dock->setContentMaxSize(C);
    dock->setContentMinSize(QSize(std::min(640, C.width()), std::min(440, C.height())));
  }
  if (F != window->frameGeometry()) {
    gOwnGeometry = true;
    // setGeometry expects the rectangle without the frame. The flag around it keeps moveEvent and
    // resizeEvent from taking this change for the user's.
    window->setGeometry(F.marginsRemoved(m));
    gOwnGeometry = false;
  }
  placing = false;
}

MacDockWindow::MacDockWindow(MacBoothController* delegate) : QWidget(nullptr, Qt::Window), _delegate(delegate) {
  setWindowTitle(QStringLiteral("Tavro Moderator"));
  // Closing leaves the object alive, so MacShowBooth can show it again; MacCloseStep deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  MacPaintBackground(this, MacQueueDark());
}

void MacDockWindow::setContentMinSize(const QSize& size) {
  static bool inside = false;
  if (inside) return;
  inside = true;
  const QSize C = MacContentCap(this);
  // The given size counts only when the cap is under 200 wide. A cap of 600x500 gives a minimum of
  // 600x440.
  setMinimumSize(C.width() >= 200 ? QSize(std::min(640, C.width()), std::min(440, C.height())) : size);
  inside = false;
}

void MacDockWindow::setContentMaxSize(const QSize& size) {
  static bool inside = false;
  if (inside) return;
  inside = true;
  const QSize C = MacContentCap(this);
  setMaximumSize(C.width() >= 200 ? C : size);
  inside = false;
}

void MacDockWindow::closeEvent(QCloseEvent* event) {
  if (!_delegate || _delegate->windowShouldClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MacDockWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // This event comes on both gaining and losing activation; only the gain is passed on.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && _delegate) _delegate->windowDidBecomeKey();
  if (event->type() == QEvent::WindowStateChange && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    gUserResized = true;  // zoomed by the user
}

void MacDockWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (_delegate && !gOwnGeometry && isVisible()) _delegate->windowDidMove();
}

void MacDockWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!_delegate) return;
  // A resize that no placement made and that comes from the window system is
  // the user dragging an edge.
  const bool byUser = !gOwnGeometry && isVisible() && event->spontaneous();
  if (byUser) _delegate->windowWillStartLiveResize();
  // Placement resizes are reported too, as not live, so that the Update page is laid out again.
  _delegate->windowDidResize(byUser);
}

void MacDockWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The native window exists only once shown, so the hook waits until here; the flag prevents a
  // second connection on later shows.
  if (!_screenHooked && windowHandle()) {
    _screenHooked = true;
    QObject::connect(windowHandle(), &QWindow::screenChanged, this, [this] {
      if (_delegate) _delegate->windowDidChangeScreen();
    });
  }
}

// --- Controller operations of the window and hosts ------------------------------------------

bool MacBoothController::windowShouldClose() {
  if (gAllowClose) return true;
  if (gWindow) gWindow->hide();
  return false;
}

void MacBoothController::windowDidBecomeKey() {
  // While the helper serves the booth, this process keeps its own window hidden.
  if (_helperOn) {
    if (gWindow) gWindow->hide();
    return;
  }
  MacPlaceAboveDock(gWindow);
}

void MacBoothController::windowDidChangeScreen() {
  if (!_helperOn) MacPlaceAboveDock(gWindow);
}

void MacBoothController::windowWillStartLiveResize() { gUserResized = true; }

void MacBoothController::windowDidResize(bool liveResize) {
  if (!liveResize && _settings->shownPage() == QLatin1String("update")) _updatePage->layoutUpdatePage();
  if (_helperOn) return;
  if (liveResize) {
    gUserResized = true;
    if (auto* dock = gWindow.data()) {
      const QSize C = MacContentCap(dock);
      if (C.width() >= 200 && C.height() >= 200) {
        dock->setContentMaxSize(C);
        dock->setContentMinSize(QSize(std::min(640, C.width()), std::min(440, C.height())));
      }
    }
  } else {
    QueuePlacement(true);
  }
}

void MacBoothController::windowDidMove() {
  if (!_helperOn) QueuePlacement(true);
}

void MacBoothController::shutdown() {
  // Observers of control text changes are connections made with the
  // controller as their context: they end with it.
  if (_timer) {
    _timer->stop();
    delete _timer;
    _timer = nullptr;
  }
}

bool MacBoothController::helperIsRunning() const {
  return !DarwinRunningApplications(kMacModeratorBundleId).empty();
}

void MacBoothController::askHelperToShow() {
  const QJsonObject info {{QStringLiteral("port"), gPort}};
  DarwinPostNotification(kMacPortNotification, QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString());
}

// True means the helper has been asked to show or a launch was tried; false tells the caller to
// show its own window.
bool MacBoothController::launchHelperIfNeeded() {
  if (_helperOn && helperIsRunning()) {
    askHelperToShow();
    return true;
  }
  _helperOn = false;
  const QString resources = MacCodeResources();
  if (resources.isEmpty()) return false;
  const QString app = resources + QStringLiteral("/Tavro Moderator.app");
  const QString exe = app + QStringLiteral("/Contents/MacOS/Tavro Moderator");
  const QFileInfo exeInfo(exe);
  if (!exeInfo.isFile() || access(exe.toLocal8Bit().constData(), X_OK) != 0) return false;
  if (DarwinInfoPlistString(app.toStdString(), "CFBundleIdentifier") != kMacModeratorBundleId) return false;
  _helperOn = true;
  const std::string port = std::to_string(gPort);
  const DarwinLaunchResult launched = DarwinOpenApplication(app.toStdString(), {port}, {{"TAVRO_GUEST_PORT", port}});
  // The controller may be deleted before the step below runs. A failed launch is handled there by
  // showing the booth in this process, although true was returned.
  QPointer<MacBoothController> self(this);
  const bool failed = launched.pid <= 0;
  MacOnMain([self, failed] {
    if (!self || !failed) return;
    self->_helperOn = false;
    MacShowBooth();
  });
  return true;
}

// --- Steps behind the exported functions -----------------------------------------------------

void MacShowBooth() {
  if (!QApplication::instance()) return;
  if (!gBooth) gBooth = new MacBoothController;
  if (!gWindow) {
    auto* window = new MacDockWindow(gBooth);
    window->resize(1020, 720);
    MacApplyDockIcon();
    gBooth->build();
    QWidget* root = gBooth->contentRoot();
    // Keeps the content's size hint from dictating the window's size.
    root->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* clip = new MacClip(window);
    clip->setObjectName(QStringLiteral("clip"));
    auto* clipLayout = new QVBoxLayout(clip);
    clipLayout->setContentsMargins(0, 0, 0, 0);
    clipLayout->addWidget(root);
    auto* windowLayout = new QVBoxLayout(window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(clip);
    MacDirectWindow(window);
    // A new window starts at the lower-left corner of the screen's area.
    if (QScreen* s = ScreenOf(window)) {
      const QRect vis = s->availableGeometry();
      window->move(vis.left(), vis.bottom() - window->height());
    }
    MacPlaceAboveDock(window);
    gWindow = window;
    gWindowPtr.store(window);
    gBooth->applyBoothZoom();
    // Zooming changes fonts and minimum sizes, so the window is fitted again.
    MacPlaceAboveDock(window);
  }
  MacDockWindow* window = gWindow;
  window->show();
  window->raise();
  window->activateWindow();
  // Frame margins may only be known once the window is on screen, hence this placement and a later
  // one.
  QTimer::singleShot(0, qApp, [] { MacPlaceAboveDock(gWindow); });
  QTimer::singleShot(350, qApp, [] {
    if (gWindow && gWindow->isVisible()) MacPlaceAboveDock(gWindow);
  });
}

void MacEnsureStep(const QString& address) {
  if (!QApplication::instance()) return;
  if (!address.isEmpty()) {
    const QUrl url(address);
    // An address without an explicit port yields -1 and leaves gPort as it was.
    const int port = url.isValid() ? url.port(-1) : -1;
    if (port > 0) gPort = port;
  }
  if (MacIsHelper()) {
    MacShowBooth();
    return;
  }
  if (!gBooth) gBooth = new MacBoothController;
  if (!gBooth->launchHelperIfNeeded()) MacShowBooth();
}

void MacCloseStep() {
  for (const DarwinRunningApp& app : DarwinRunningApplications(kMacModeratorBundleId)) DarwinForceTerminate(app.pid);
  // Must be set before close(), or windowShouldClose would refuse and merely hide the window.
  gAllowClose = true;
  if (gBooth) gBooth->shutdown();
  if (gWindow) gWindow->close();
  gAllowClose = false;
  gWindowPtr.store(nullptr);
  MacDockWindow* window = gWindow;
  gWindow = nullptr;
  MacBoothController* booth = gBooth;
  // The globals are cleared before the deletes, so code running during destruction finds no booth
  // or window.
  gBooth = nullptr;
  delete booth;
  if (window) {
    // The controller is already gone, so events during the window's destruction must not reach it.
    window->setDelegate(nullptr);
    delete window;  // takes the root view and every control with it
  }
}
