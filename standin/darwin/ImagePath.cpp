/*
 * Asks the loader which image covers an address and resolves that image's name to a real path.
 */
#include "standin/darwin/ImagePath.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>

#include "standin/darwin/ProcessPath.h"

std::string DarwinImagePathOf(const void* addr) {
  Dl_info info{};
  struct link_map* map = nullptr;
  if (dladdr1(addr, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
  // The main program has an empty name in the loader's list.
  const char* name = map && map->l_name ? map->l_name : info.dli_fname;
  // An empty name means the main program, whose path comes from /proc/self/exe.
  if (!name || !*name) return DarwinSelfPath();
  char resolved[PATH_MAX];
  if (realpath(name, resolved)) return resolved;
  return name;
}
