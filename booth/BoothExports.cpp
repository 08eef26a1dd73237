#include "booth/BoothExports.h"

#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"

#include <QApplication>
#include <QString>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool OnProcessMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

// The host normally runs the application object; a caller on the process's
// main thread without one gets it made here.
void EnsureApplication() {
  if (QCoreApplication::instance() || !OnProcessMainThread()) return;
  static int argc = 1;
  static char name[] = "Tavro Video Wall";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace

extern "C" void MacBoothEnsure(const char* address) {
  const QString text = address ? QString::fromUtf8(address) : QString();
  EnsureApplication();
  MacOnMain([text] { MacEnsureStep(text); });
}

extern "C" void MacBoothReload(const char* address) { MacBoothEnsure(address); }

extern "C" void* MacBoothWindow(void) { return MacBoothWindowPointer(); }

extern "C" void MacBoothClose(void) {
  MacOnMain([] { MacCloseStep(); });
}
