#pragma once
// The private Node.js runtime: downloads the official release for this
// machine from the Node.js distribution server, checks it against the
// release's published SHA-256 list, unpacks it and puts it at node/ in the
// runtime folder.
#include <string>

#include "platform/Http.h"

// Blocks for the whole install; call it off the user-interface thread. The
// message is emptied and, on failure, set to one fixed sentence. Progress:
// 0 to 80 during the download (from the download's thread), then 90 and 100.
// True when the private runtime's node/bin/node is executable at the end.
bool PlatformInstallNode(std::string& message, PlatformProgressFn progress, void* progressCtx);

// The release this system installs ("v22.20.0").
extern const char* const kNodeVersion;
// The system word of the release archives for this platform.
extern const char* const kNodeOsWord;

// "arm64" on an arm64 machine (or when the process runs translated), else
// "x64".
std::string NodeArchWord();
// "node-<version>-<os>-<arch>", e.g. node-v22.20.0-linux-x64.
std::string NodeArchiveName();

// The digest that a checksum list ("<hex>  <file name>" lines) publishes for
// one file name; false when it holds no such line.
bool FindPublishedDigest(const std::string& list, const std::string& fileName,
                         std::string& hexOut);
