#pragma once
// Executable path, arguments and working folder of a process by its id,
// read from /proc.
#include <sys/types.h>

#include <string>
#include <vector>

// Empty when the process does not exist or its path cannot be read.
std::string DarwinProcessPath(pid_t pid);
// The calling process's own executable.
std::string DarwinSelfPath();
// The process's command line (the program as started first); empty when it
// cannot be read (gone, a zombie, or another user's).
std::vector<std::string> DarwinProcessArguments(pid_t pid);
// The process's working folder; empty when it cannot be read.
std::string DarwinProcessFolder(pid_t pid);
// One file of the process under /proc ("environ", "stat"...), as far as it
// could be read: empty when the process is gone. A process that ends while
// its file is read only cuts the text short; nothing throws.
std::string DarwinProcessFile(pid_t pid, const char* name);
