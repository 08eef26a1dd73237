#pragma once
// Settings the booth changed on the wall server, taken back into the
// plug-in's settings so that layout.ini keeps the night's values and the
// next start pushes them, not older ones.
//
// A key is taken when the server reports a value that differs from the one
// in the last settings body the server accepted: the server changed it
// (the booth, /api/settings). A key the server still holds as pushed is left
// alone, so a value changed here (a hand edit of layout.ini) goes out with
// the next push instead of being overwritten.
//
// Once a key has been taken, the plug-in holds the server's value and no
// longer the pushed one: the comparison for that key moves to what the
// plug-in now holds, so that the booth setting it back to the pushed value
// (text size 400 % and then 100 % again) is taken too.
#include <string>
#include <vector>

#include "plugin/WallSettings.h"

struct SettingsTaken {
  std::vector<std::string> iniKeys;  // layout.ini keys whose value changed
  bool forcesRepost = false;         // the language or the typed-request switch changed
};

// The /api/settings body for the settings.
std::string SettingsBody(const WallSettings& s);

// server: JSON text holding the keys (the /api/display reply, or the
// settings object of GET /api/settings); lastAccepted: the last accepted settings
// body, "" when none was (every reported key is then taken as read). Every
// key the server reports differently from lastAccepted has its value there
// replaced by the one s holds afterwards. displayOnly limits the keys to
// those /api/display reports. A key the server does not report changes nothing.
SettingsTaken TakeServerSettings(const std::string& server, std::string& lastAccepted, WallSettings& s,
                                 bool displayOnly);

// The strings of a JSON array of strings standing as key's value (at most
// max of them); false when the key holds no array.
bool JsonStringArray(const std::string& text, const char* key, size_t max, std::vector<std::string>& out);
