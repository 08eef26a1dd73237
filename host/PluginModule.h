#pragma once
// Loading a video-effect bundle the way the DJ host does: the shared library
// at <bundle>/Contents/MacOS/<name>, its factory entry DllGetClassObject and
// the plug-in object for the video-effect interface.
#include <string>

#include "standin/vdj/VdjPlugin8.h"

struct PluginModule {
  void* handle = nullptr;
  VdjFactoryEntry factory = nullptr;
  std::string library;  // the loaded file
};

// The executable of a bundle folder (the name of the bundle without
// ".bundle"), or a file path taken as it is.
std::string BundleExecutable(const std::string& bundleOrFile);

// Opens the library and finds the factory; false with a message on failure.
bool OpenPluginModule(const std::string& bundleOrFile, PluginModule& out, std::string& error);

// Asks the factory for the video effect with the host's zero-filled ids.
IVdjPluginVideoFx8* CreateVideoEffect(const PluginModule& module, HRESULT* result = nullptr);
