// A stand-in plug-in image: installs the crash reporter from inside a loaded
// library and faults in its own code on request.
#include <cstdint>
#include <cstdlib>

#include "platform/CrashReport.h"

extern "C" {

__attribute__((visibility("default"))) void ProbeInstall(const char* version) {
  PlatformInstallCrashReport(version);
}

__attribute__((visibility("default"))) void ProbeNote(const char* text) {
  PlatformCrashNote(text);
}

// The faulting address comes through a volatile, so the compiler cannot see
// (or warn about) the bad store.
volatile uintptr_t gProbeBadAddress = 0x10;

__attribute__((visibility("default"), noinline)) void ProbeFault() {
  *reinterpret_cast<volatile int*>(gProbeBadAddress) = 1;
}

__attribute__((visibility("default"), noinline)) void ProbeAbort() { std::abort(); }
}
