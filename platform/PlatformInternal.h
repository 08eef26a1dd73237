#pragma once
// Helpers shared inside the platform layer (server control, installers,
// crash reporter) and hooks for tests. Not for callers outside platform/.
#include <string>

// <parent of the data folder>/runtime ("/runtime" without a data folder).
std::string RuntimeRoot();

// Removes the download quarantine mark from a tree; failures are ignored.
void ClearQuarantineTree(const std::string& path);

// Version text used by the load log and the crash reporter; "0.89.4" until
// the crash reporter is installed with another version.
std::string PlatformVersionText();
void PlatformSetVersionText(const char* version);

// The folder the wall files are seeded from: Resources/video-wall of the
// bundle holding this code, or the test override when one is set.
std::string WallResourceDir();
// Tests only: seed from this folder instead ("" restores the bundle's).
void PlatformSetWallResourceDirForTests(const std::string& dir);

// mkdir -p with default attributes; an existing folder counts as made.
bool PlatformMakeFolders(const std::string& path);

// The first executable "node" in the absolute elements of a PATH-style list
// (relative and empty elements are skipped); empty when there is none.
std::string NodeOnSearchPath(const char* pathVar);
