/*
 * Opens, appends to and closes the log on each call, so no handle is kept between lines; when the
 * folder or the file is unavailable, the line is silently dropped.
 */
#include "platform/LoadLog.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/DataDir.h"
#include "platform/PlatformInternal.h"

void PlatformLoadLog(const char* text, const char* version) {
  if (!PlatformEnsureDataDir()) return;
  const std::string path = PlatformDataDir() + "/load.log";
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;
  std::string ver = (version && *version) ? std::string(version) : PlatformVersionText();
  time_t now = time(nullptr);
  struct tm lt{};
  // localtime_r fills a struct owned by this call, so threads logging at once don't overwrite each
  // other's time.
  localtime_r(&now, &lt);
  const unsigned long long tid = static_cast<unsigned long long>(syscall(SYS_gettid));
  std::fprintf(f, "%04d-%02d-%02d %02d:%02d:%02d pid=%lu tid=%llu ver=%s %s\r\n",
               lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
               static_cast<unsigned long>(getpid()), tid, ver.c_str(), text ? text : "");
  std::fflush(f);
  std::fclose(f);
}
