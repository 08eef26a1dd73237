/*
 * Reads the hardware name from uname and reports no translation.
 */
#include "standin/darwin/MachineArch.h"

#include <sys/utsname.h>

std::string DarwinMachine() {
  struct utsname u{};
  if (uname(&u) != 0) return {};
  return u.machine;
}

bool DarwinProcessTranslated() { return false; }
