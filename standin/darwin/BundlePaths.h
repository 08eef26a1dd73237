#pragma once
// Bundles are folders laid out as X.bundle/Contents/{MacOS/<exe>,Resources,
// Info.plist} (or X.app/...). These helpers go from an executable image
// inside a bundle to the bundle's folders.
#include <string>

// "<bundle>/Contents" for an executable at <bundle>/Contents/MacOS/<exe>:
// the path with its last two components removed. Empty for a path with
// fewer than two components.
std::string BundleContentsOfExecutable(const std::string& exePath);
// "<bundle>/Contents/Resources" of the bundle holding the image of addr.
std::string BundleResourcesOfCode(const void* addr);
// "<bundle>" (the X.bundle or X.app folder) holding the image of addr.
std::string BundleOfCode(const void* addr);
