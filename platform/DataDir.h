#pragma once
// The per-user data folder of the wall and the folders it must hold.
#include <string>

// ~/Library/Application Support/TAVRO/video-wall as UTF-8; empty when the
// user has no home folder. Creates nothing.
std::string PlatformDataDir();

// Creates the data folder, then server/, web/ and uploads/ inside it.
// False at the first folder that cannot be made (or with no data folder).
bool PlatformEnsureDataDir();
