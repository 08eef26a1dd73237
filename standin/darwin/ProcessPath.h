#pragma once
// Executable path of a process by its id, read from /proc.
#include <sys/types.h>

#include <string>

// Empty when the process does not exist or its path cannot be read.
std::string DarwinProcessPath(pid_t pid);
// The calling process's own executable.
std::string DarwinSelfPath();
