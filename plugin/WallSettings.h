#pragma once
// The plug-in's settings as kept in layout.ini in the data folder: the layout
// rectangles, accent colours, switches, network, captions, links and looks.
// Reading and rewriting are plain functions so that the file format can be
// checked without a plug-in object.
#include <mutex>
#include <set>
#include <string>

#include "plugin/frame/OverlayFrame.h"

struct WallSettings {
  LayoutRect chat{0.69153f, 0.02f, 0.30847f, 0.98f};
  LayoutRect qr{0.0f, 0.69497f, 0.69722f, 0.30503f};
  LayoutRect hero{0.0f, 0.0f, 0.69896f, 0.71203f};
  LayoutRect react{0.03f, 0.05f, 0.24f, 0.26f};
  LayoutRect tippers{0.03f, 0.33f, 0.24f, 0.26f};
  OverlayColors colors;

  // Switches, 0 or 1.
  int enable = 1, edit = 0, showQr = 1, beat = 1, heroZoom = 1, photoFocus = 1, heroTimer = 1;
  int allowMessages = 1, allowRequests = 1, allowPhotos = 0, allowReactions = 1;
  int allowWordFx = 0, allowTipFx = 0, allowVenueFx = 0, allowHotFx = 1;
  int hideQrCaption = 0, showReactCard = 0, showTippersCard = 0;
  int autoApprove = 0, repeat = 1, notify = 1, reqAlerts = 1, reqSilent = 0, gameChat = 0;
  int reqTyped = 0, reqMusic = 1, reqVideo = 1, reqKaraoke = 1, reqStyles = 1, reqDecades = 1,
      reqArt = 1;
  int allowAllEmojis = 0, allowMultipleEmojis = 0, allowUnlimitedVoting = 0,
      allowGuestColors = 0;
  int showTips = 0;

  // Numbers.
  int netMode = 1;      // 0 venue network, 1 online link, 2 custom port
  int netPort = 8787;   // port in mode 2
  int hotNeed = 8;      // 3..30
  int hotWindow = 60;   // seconds, 10..180
  int textScale = 100;  // percent, 25..400
  float holdFraction = 4.0f / 57.0f;  // featured hold: (seconds - 3) / 57
  float opacity = 1.0f;               // 0.2..1

  // Texts.
  std::string lang = "en";
  std::string theme = "club";
  std::string mediaDir;
  std::string tipLink, tipLink2, tipLink3;
  std::string brandUrl;
  std::string brandQr;
  int brandQrSet = 0;
  std::string liveTwitch, liveYoutube, liveKick, liveAbout;
  std::string netId, netKey;

  // QR caption lines: the booth's texts for the eight built-in captions and
  // five custom captions with their on switches.
  int qrPromptsSet = 0;
  std::wstring qrBa[8], qrBb[8];
  std::wstring qrEa[5], qrEb[5];
  int qrOn[5] = {0, 0, 0, 0, 0};

  // Featured hold time in seconds (3 to 60).
  float HoldSeconds() const { return 3.0f + holdFraction * 57.0f; }
};

// Names of the keys a load found plus those marked since.
using LoadedKeys = std::set<std::string>;

// Result of reading a file's text onto settings.
struct LayoutParse {
  bool generatedCredentials = false;  // net_id or net_key was made anew
};

// Applies the text of layout.ini onto the settings (keys absent keep their
// values), fills keys with what was found, generates missing online link
// credentials, fills the default album folder and clamps the rectangles.
LayoutParse ParseLayoutText(const std::string& text, WallSettings& s, LoadedKeys& keys);

// Rewrites the text with the always-written keys (chat, qr, hero, edit) and
// every loaded key, keeping all other lines as they stand.
void ComposeLayoutText(std::string& text, const WallSettings& s, const LoadedKeys& keys);

// Writes the loaded keys only (see ComposeLayoutText).
void WriteLoadedKeysInto(std::string& text, const WallSettings& s, const LoadedKeys& keys);

// Replaces the first line that starts with key "=" or appends one.
void WriteLayoutLine(std::string& text, const char* key, const char* value);

// Trailing LF/CR/space/tab removed, leading space/tab removed, inner
// tab/LF/CR made spaces, cut to max bytes.
std::string TrimIni(const char* value, size_t max);

// Cleans a brand address: trimmed, "\" made "/", https:// added when no scheme,
// empty unless http or https, at most 200 bytes.
std::string SanitizeBrandUrl(const std::string& text);

// Lower-cased theme word; unknown themes become "club".
std::string ClampTheme(std::string theme);

// $HOME/Pictures/TAVRO, or the data folder's uploads without a home.
std::string DefaultPicturesDir();

// mkdir -p; errors ignored.
void EnsureFolder(const std::string& path);

// Clamps a rectangle: size to 0.06..0.98, then position inside the output.
void ClampLayoutRect(LayoutRect& r);

// One of the ten caption languages.
bool IsWallLanguage(const std::string& code);

// Online link identity check: length range and only a-z, 0-9.
bool ValidLinkToken(const std::string& s, size_t minLen, size_t maxLen);

// Random token of n characters from a-z without l and o, and 2-9.
std::string RandomLinkToken(size_t n);

// Reads a whole file as bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out);

// Held for a whole read-change-write of layout.ini: one save at a time in the
// process, shared with the booth's own writes.
std::mutex& LayoutSaveMutex();

// Writes the text to path through a temporary file in the same folder that is
// renamed over it, with file mode 0600 (the file holds the online link key).
bool WriteFilePrivate(const std::string& path, const std::string& text);

// Whole seconds of the file's modification time; false when missing.
bool FileMtimeSeconds(const std::string& path, long long& seconds);
