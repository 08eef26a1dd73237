/*
 * Turns a bundle folder into an executable path, then spawns it apart from the caller's session,
 * signal settings and extra descriptors. The argument and environment arrays hold bare pointers
 * into local strings, which must stay unchanged until posix_spawn returns. Failures come back as
 * text in the result, with pid left at 0.
 */
#include "standin/darwin/Launch.h"

#include "standin/darwin/RunningApps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

std::string DarwinBundleExecutable(const std::string& appPath) {
  if (appPath.empty()) return {};
  std::string name = DarwinInfoPlistString(appPath, "CFBundleExecutable");
  // A name with a slash could point outside Contents/MacOS, so it is dropped in favour of the
  // folder's name.
  if (name.empty() || name.find('/') != std::string::npos) {
    std::string base = appPath;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Without a slash rfind gives npos, and npos + 1 is 0, which keeps the whole text.
    base = base.substr(base.rfind('/') + 1);
    const std::string ext = ".app";
    // "X.app" becomes "X", while a bare ".app" stays as it is.
    if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
      base.resize(base.size() - ext.size());
    name = base;
  }
  return appPath + "/Contents/MacOS/" + name;
}

DarwinLaunchResult DarwinOpenApplication(const std::string& appPath,
                                         const std::vector<std::string>& args,
                                         const std::vector<std::pair<std::string, std::string>>& env) {
  DarwinLaunchResult result;
  const std::string exe = DarwinBundleExecutable(appPath);
  if (exe.empty() || access(exe.c_str(), X_OK) != 0) {
    result.error = "The application could not be found.";
    return result;
  }

  std::vector<std::string> envText;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // Comparing with the "=" included keeps PATHS when only PATH is replaced.
    for (const auto& [name, value] : env)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) envText.push_back(entry);
  }
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Ignored signals and the blocked mask would otherwise carry over into the new program.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    result.error = std::string("The application could not be started: ") + std::strerror(rc);
    return result;
  }
  // Reap the instance when it ends so that it never lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  result.pid = pid;
  return result;
}
