#pragma once
// The deferred plug-in install: when the installed bundle cannot be replaced
// while the host program runs, the new bundle is staged and a small script,
// started in a session of its own, puts it in place once the host has quit.
//
// The script's text is fixed; the paths reach it only as arguments, so no
// character in a path can change what it runs.
#include <sys/types.h>

#include <string>

// Name of the host program's process that the script waits for.
extern const char* const kHostProcessName;

// The script: arguments 1 target bundle, 2 staged bundle, 3 host process name.
extern const char* const kDeferredInstallScript;

// Writes the script to scriptPath (atomically, mode 0755) and starts
// "/bin/bash scriptPath target staged hostName" as the leader of a new
// session with the calling process's environment and standard files. The
// started process id goes to pidOut when given. False when the script cannot
// be written or started.
bool StartDeferredInstall(const std::string& scriptPath, const std::string& target,
                          const std::string& staged, const char* hostName,
                          pid_t* pidOut = nullptr);
