/*
 * Turns a bundle path into a loaded library and asks its factory for the effect object.
 * OpenPluginModule has to succeed first, since CreateVideoEffect calls the factory pointer it
 * stores.
 */
#include "host/PluginModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

std::string BundleExecutable(const std::string& bundleOrFile) {
  struct stat st;
  if (::stat(bundleOrFile.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return bundleOrFile;
  // Trailing slashes go first, or the name after the last slash would be empty: "/fx/Wall.bundle/"
  // gives "/fx/Wall.bundle/Contents/MacOS/Wall".
  std::string b = bundleOrFile;
  while (b.size() > 1 && b.back() == '/') b.pop_back();
  size_t slash = b.rfind('/');
  std::string name = slash == std::string::npos ? b : b.substr(slash + 1);
  for (const char* ext : {".bundle", ".app"}) {
    size_t n = std::string(ext).size();
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) name.resize(name.size() - n);
  }
  return b + "/Contents/MacOS/" + name;
}

bool OpenPluginModule(const std::string& bundleOrFile, PluginModule& out, std::string& error) {
  out = PluginModule();
  out.library = BundleExecutable(bundleOrFile);
  // RTLD_NOW resolves the functions at once, so a missing one fails here with a message and not
  // later in the middle of a call.
  out.handle = ::dlopen(out.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!out.handle) {
    // dlerror clears its message when read, so it is read once and kept.
    const char* e = ::dlerror();
    error = "cannot load " + out.library + ": " + (e ? e : "unknown error");
    return false;
  }
  out.factory = reinterpret_cast<VdjFactoryEntry>(::dlsym(out.handle, "DllGetClassObject"));
  if (!out.factory) {
    error = out.library + " exports no DllGetClassObject";
    return false;
  }
  return true;
}

IVdjPluginVideoFx8* CreateVideoEffect(const PluginModule& module, HRESULT* result) {
  if (!module.factory) return nullptr;
  const VdjGuid cls = VdjPluginClassId();
  const VdjGuid iid = VdjVideoFxInterfaceId();
  void* object = nullptr;
  HRESULT r = module.factory(&cls, &iid, &object);
  if (result) *result = r;
  return r == kVdjOk ? static_cast<IVdjPluginVideoFx8*>(object) : nullptr;
}
