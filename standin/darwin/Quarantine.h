#pragma once
// The download quarantine attribute. This system marks no downloaded files,
// so there is nothing to remove.
#include <string>

// Removes the quarantine mark from one file or folder (no-op here).
inline void DarwinRemoveQuarantine(const std::string& /*path*/) {}
