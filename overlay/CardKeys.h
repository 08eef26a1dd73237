// Pieces of the cards' cache keys, and the painters' clock. Painter thread only.
#pragma once

#include <string>

#include "overlay/DrawTypes.h"

// Seconds since the first call (which returns 0), steady clock.
double NowSec();
// reference "#" size "#" modification ms, or reference "#missing"; empty
// when the reference names no path. Cached for half a second per file.
std::string FileStamp(const std::string& ref);
// Width "x" height, each rounded.
std::string SizeKey(const Box& box);
// The seven TV words joined by "|".
std::string UiKey();
// The brand wordmark image to show: the custom reference when its file
// exists, else the first "tavro-logo-wordmark.png" found; empty when none.
std::string WordmarkFile(const std::string& custom);

// Folders WordmarkFile looks in besides the data folder (tests may set them;
// empty means the bundles of the running code).
void SetWordmarkBundleDirsForTest(const std::string& mainResources, const std::string& ownResources);
