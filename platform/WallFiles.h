#pragma once
// Seeding the data folder with the wall files carried in the bundle's
// Resources/video-wall.

// Seeds the data folder; true when server/server.js and web/index.html can
// both be read afterwards.
bool PlatformEnsureWallFiles();
// Seeds, then tells whether the server's files are ready.
bool PlatformWallFilesReady();
// The wall files came with a downloaded update (from-website marker).
bool PlatformWebsiteUpdated();
