/*
 * Writes a fixed shell script to disk and starts it detached, so that a staged bundle can be
 * installed after the host program has gone. StartDeferredInstall returns once the script is
 * started and does not wait for its result.
 */
#include "platform/UpdateInstallDeferred.h"

#include <spawn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/UpdateInstallFiles.h"

extern char** environ;

const char* const kHostProcessName = "virtualdj";

// The staged bundle is copied beside the target under a name with the script's process id. The old
// target is removed only after that copy is complete, and the last step is a rename within one
// folder.
const char* const kDeferredInstallScript =
    R"SCRIPT(#!/bin/bash
# Puts a staged plug-in bundle in place once the host program has quit.
# Arguments: target bundle, staged bundle, host process name.
trap '' HUP
target=$1
staged=$2
host=$(printf '%s' "${3:-virtualdj}" | tr '[:upper:]' '[:lower:]')
[ -n "$target" ] && [ -d "$staged" ] || exit 1
while ps -A -o comm= | tr '[:upper:]' '[:lower:]' | grep -qxF -- "$host"; do
  sleep 0.4
done
parent=$(dirname -- "$target")
mkdir -p -- "$parent" || exit 1
next="$parent/.tavro-install.$$"
rm -rf -- "$next"
cp -a -- "$staged" "$next" || { rm -rf -- "$next"; exit 1; }
rm -rf -- "$target"
mv -T -- "$next" "$target" || { rm -rf -- "$next"; exit 1; }
exit 0
)SCRIPT";

bool StartDeferredInstall(const std::string& scriptPath, const std::string& target,
                          const std::string& staged, const char* hostName, pid_t* pidOut) {
  if (pidOut) *pidOut = 0;
  std::error_code ec;
  const std::string folder = ParentPath(scriptPath);
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Replacing the file by rename lets a shell still reading an earlier script keep its old text.
  if (!WriteFileAtomically(scriptPath, kDeferredInstallScript, 0755)) return false;

  const std::string host = hostName && *hostName ? hostName : kHostProcessName;
  std::vector<std::string> argv = {"/bin/bash", scriptPath, target, staged, host};
  std::vector<char*> args;
  // The pointers refer into argv, which must not change until the spawn is done.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/bash", nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0 || pid < 2) return false;
  if (pidOut) *pidOut = pid;
  return true;
}
