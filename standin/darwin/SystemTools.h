#pragma once
// Paths of the system tools the platform layer runs, where this system puts
// them.

// Lists the processes listening on a TCP port (Debian installs it here).
inline constexpr const char* kLsofPath = "/usr/bin/lsof";
// Unpacks .tar.gz archives.
inline constexpr const char* kTarPath = "/usr/bin/tar";
