/*
 * Hands callers one shared mutex, constructed thread-safely on first call.
 */
#include "platform/LayoutLock.h"

std::mutex& PlatformLayoutSaveMutex() {
  static std::mutex m;
  return m;
}
