#pragma once
// The booth's hosts: the one controller and window per process, the ensure
// and close steps behind the exported functions, and window placement.
#include <QSize>
#include <QString>
#include <QWidget>

class MacBoothController;

// Bundle identifier of the moderator application, and its port notification.
extern const char* const kMacModeratorBundleId;
extern const char* const kMacPortNotification;

// Port of the local server for every booth request (8787 until an ensure
// step or a network change names another).
extern int gPort;

// The one controller (gBooth) and window (gWindow); null while none exists.
MacBoothController* MacBooth();
QWidget* MacBoothWindowWidget();
// The same window as a plain pointer, readable from any thread.
void* MacBoothWindowPointer();

// True in the moderator application (its main bundle carries the
// moderator's identifier).
bool MacIsHelper();

// The body of MacBoothEnsure/MacBoothReload, on the main thread.
void MacEnsureStep(const QString& address);
// The body of MacBoothClose, on the main thread.
void MacCloseStep();
// Makes (once) and brings forward the booth window in this process.
void MacShowBooth();
// Sets the application icon from the bundle's tavro-mark.png when it loads.
void MacApplyDockIcon();

// Keeps the window inside the screen's available area (inset by 12).
void MacPlaceAboveDock(QWidget* window);
// The largest content size that fits the available area; 0 x 0 without a
// screen or window.
QSize MacContentCap(QWidget* window);

// The booth window: the controller hears its events.
class MacDockWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MacDockWindow(MacBoothController* delegate);
  void setDelegate(MacBoothController* delegate) { _delegate = delegate; }
  // Content size limits, with the screen's cap taking over when it is known.
  void setContentMinSize(const QSize& size);
  void setContentMaxSize(const QSize& size);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  MacBoothController* _delegate;
  bool _screenHooked = false;
};
