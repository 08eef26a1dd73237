/*
 * Works on path text alone once the image path is known, cutting off one component at a time.
 */
#include "standin/darwin/BundlePaths.h"

#include "standin/darwin/ImagePath.h"

namespace {

// The path without its last component ("" when there is no "/").
std::string DropLast(const std::string& p) {
  size_t end = p.size();
  while (end > 1 && p[end - 1] == '/') --end;
  // Trailing slashes are passed over first, so "/a/b/" gives "/a" just as "/a/b" does.
  size_t slash = p.rfind('/', end - 1);
  if (slash == std::string::npos || end == 0) return {};
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace

std::string BundleContentsOfExecutable(const std::string& exePath) {
  std::string macos = DropLast(exePath);
  if (macos.empty() || macos == "/") return {};
  std::string contents = DropLast(macos);
  if (contents.empty()) return {};
  return contents;
}

std::string BundleResourcesOfCode(const void* addr) {
  std::string contents = BundleContentsOfExecutable(DarwinImagePathOf(addr));
  if (contents.empty()) return {};
  // The root is handled apart, since appending to "/" would give "//Resources".
  return contents == "/" ? "/Resources" : contents + "/Resources";
}

std::string BundleOfCode(const void* addr) {
  std::string contents = BundleContentsOfExecutable(DarwinImagePathOf(addr));
  // A contents folder of "/" has no folder above it to be the bundle.
  if (contents.empty() || contents == "/") return {};
  return DropLast(contents);
}
