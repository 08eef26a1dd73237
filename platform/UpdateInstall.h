#pragma once
// The plug-in update installer: reads update.json from the maker's update
// service, downloads the update archive over https, checks its SHA-256
// against the description, refreshes the wall files from it and, when the
// plug-in itself is newer, puts the new bundle in place of the installed one
// (or stages it for a script that installs it once the host has quit).
//
// update.json: {"version": "0.89.5", "url": "https://host/path.zip",
//               "sha256": "<64 hex digits>", "changelog": "..."}
#include <cstdint>
#include <string>

#include "platform/Http.h"

// Blocks; call it off the user-interface thread. The message is always set
// to one fixed sentence. Progress: 0 to 80 during the download (from the
// download's thread), 85 after it, 92 once the server was stopped for a
// plug-in install, 100 when done (not after starting the deferred install).
bool PlatformInstallPluginUpdate(std::string& message, PlatformProgressFn progress,
                                 void* progressCtx);

// The name of the plug-in bundle folder.
extern const char* const kPluginBundleName;

// major * 1000000 + minor * 1000 + patch of a "major.minor.patch" text;
// missing or unreadable parts count as 0.
int64_t UpdateVersionValue(const std::string& version);

// Splits an update archive address "https://host[:port]/path" into host and
// path ("/" when there is none); any port is dropped. False when the address
// does not follow that form.
bool ParseUpdateArchiveUrl(const std::string& url, std::string& host, std::string& path);

// The plug-in bundle that holds this code, or empty (in the moderator
// application).
std::string LoadedBundlePath();
// Where a new plug-in goes: the loaded bundle; else an installed copy in
// VirtualDJ's plug-in folders under the home folder; else the first of those
// places.
std::string PluginInstallTarget();
// CFBundleShortVersionString from a bundle's Contents/Info.plist; empty when
// it cannot be read.
std::string BundleShortVersion(const std::string& bundlePath);

// Tests only: take this path as the loaded plug-in bundle ("" restores the
// real lookup).
void UpdateSetLoadedBundleForTests(const std::string& bundlePath);
