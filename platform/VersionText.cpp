/*
 * Keeps one process-wide version string behind a mutex; readers receive their own copy, and a null
 * or empty update leaves the current text standing.
 */
#include <cstring>
#include <mutex>

#include "platform/PlatformInternal.h"

namespace {

std::mutex gVersionMu;
char gVersion[64] = "0.89.4";

}  // namespace

std::string PlatformVersionText() {
  std::lock_guard<std::mutex> lock(gVersionMu);
  return gVersion;
}

void PlatformSetVersionText(const char* version) {
  if (!version || !*version) return;
  std::lock_guard<std::mutex> lock(gVersionMu);
  std::strncpy(gVersion, version, sizeof gVersion - 1);
  gVersion[sizeof gVersion - 1] = '\0';
}
