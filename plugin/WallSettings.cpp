/*
 * Turns the text of layout.ini into a WallSettings and writes changed settings back into that
 * text. On reading, ParseLayoutText cuts the text into lines and ApplyLine tries each against its
 * rules in a fixed order; the first match stores the value, in range, and notes the key in
 * LoadedKeys. ParseLayoutText then fills in missing link tokens and the pictures folder and clamps
 * the rectangles. On writing, ComposeLayoutText edits the existing text line by line and touches
 * only the noted keys and four fixed ones, so other lines stay as they were. Nothing here locks
 * LayoutSaveMutex; a read, edit and write sequence must be guarded by its caller.
 */
#include "plugin/WallSettings.h"

#include "platform/LayoutLock.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/PlatformMac.h"

namespace {

// ---- small readers in the manner of sscanf ---------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "%d": blanks skipped, optional sign, at least one digit; values outside the
// int range saturate.
bool ReadInt(const char*& p, int& out) {
  const char* q = p;
  while (IsBlank(*q)) ++q;
  // The number is parsed from the sign on, but the digit test below looks past it, so a lone "-"
  // or "+ 5" fails with p and out untouched.
  const char* start = q;
  if (*q == '+' || *q == '-') ++q;
  if (*q < '0' || *q > '9') return false;
  errno = 0;
  char* end = nullptr;
  // strtoll itself stops at the long long limits, so a very long digit string still arrives here
  // as a large value and ends at INT_MAX or INT_MIN.
  long long v = std::strtoll(start, &end, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  out = static_cast<int>(v);
  p = end;
  return true;
}

// "%f".
bool ReadFloat(const char*& p, float& out) {
  const char* q = p;
  while (IsBlank(*q)) ++q;
  char* end = nullptr;
  float v = std::strtof(q, &end);
  // No character used means no number. strtof also takes "nan" and "inf", which is why the float
  // settings are brought into range by ClampUpperFirst.
  if (end == q) return false;
  out = v;
  p = end;
  return true;
}

// The line starts with key followed by "="; p is set after the "=".
bool KeyIs(const std::string& line, const char* key, const char*& p) {
  size_t n = std::strlen(key);
  // The "=" must follow the key at once, so "qr" does not match "qr_on_0=1".
  if (line.size() < n + 1 || line.compare(0, n, key) != 0 || line[n] != '=') return false;
  // p points into line's own buffer and is valid only while line lives unchanged.
  p = line.c_str() + n + 1;
  return true;
}

// r is assigned only after all four numbers were read, so a line such as "chat=0.1,0.2" leaves the
// old rectangle whole. Range is not checked here; ParseLayoutText clamps the rectangles once all
// lines are in.
bool ReadRect(const std::string& line, const char* key, LayoutRect& r) {
  const char* p;
  if (!KeyIs(line, key, p)) return false;
  float v[4];
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (*p != ',') return false;
      ++p;
    }
    if (!ReadFloat(p, v[i])) return false;
  }
  r = LayoutRect{v[0], v[1], v[2], v[3]};
  return true;
}

bool ReadColor(const std::string& line, const char* key, uint32_t& argb) {
  const char* p;
  if (!KeyIs(line, key, p)) return false;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') return false;
      ++p;
    }
    if (!ReadInt(p, v[i])) return false;
  }
  // Alpha is always full, as the file holds only red, green and blue: "255,128,0" becomes
  // 0xFFFF8000. Only the low 8 bits of each number are kept, so no part can spill into its
  // neighbour.
  argb = 0xFF000000u | (static_cast<uint32_t>(v[0] & 0xFF) << 16) |
         (static_cast<uint32_t>(v[1] & 0xFF) << 8) | static_cast<uint32_t>(v[2] & 0xFF);
  return true;
}

// KeyIs sets p only when it succeeds, so the order around && matters. On failure v keeps its
// value, which lets callers chain two key names with ||.
bool ReadIntKey(const std::string& line, const char* key, int& v) {
  const char* p;
  return KeyIs(line, key, p) && ReadInt(p, v);
}

bool ReadFloatKey(const std::string& line, const char* key, float& v) {
  const char* p;
  return KeyIs(line, key, p) && ReadFloat(p, v);
}

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Upper bound first, then the lower; NaN ends at the upper bound.
float ClampUpperFirst(float v, float lo, float hi) {
  // Written as !(v <= hi) because every comparison with NaN is false; v > hi would let NaN
  // through.
  if (!(v <= hi)) v = hi;
  if (v < lo) v = lo;
  return v;
}

std::string TrimRight(std::string v) {
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' ' || v.back() == '\t'))
    v.pop_back();
  return v;
}

// ---- key tables -------------------------------------------------------------

enum class IntKind { Switch, NetMode, NetPort, HotNeed, HotWindow };

// Ties a key to its field through a member pointer, so one loop reads and one loop writes all
// integer settings. A new key belongs in kIntKeys and also in kIntWriteOrder; without the second
// it is read but not saved. "edit" is missing there on purpose of ComposeLayoutText, which writes
// it itself.
struct IntKey {
  const char* key;
  int WallSettings::*member;
  IntKind kind;
};

// Reading order.
const IntKey kIntKeys[] = {
    {"enable", &WallSettings::enable, IntKind::Switch},
    {"net_mode", &WallSettings::netMode, IntKind::NetMode},
    {"net_port", &WallSettings::netPort, IntKind::NetPort},
    {"show_qr", &WallSettings::showQr, IntKind::Switch},
    {"edit", &WallSettings::edit, IntKind::Switch},
    {"beat", &WallSettings::beat, IntKind::Switch},
    {"hero_zoom", &WallSettings::heroZoom, IntKind::Switch},
    {"photo_focus", &WallSettings::photoFocus, IntKind::Switch},
    {"hero_timer", &WallSettings::heroTimer, IntKind::Switch},
    {"allow_messages", &WallSettings::allowMessages, IntKind::Switch},
    {"allow_requests", &WallSettings::allowRequests, IntKind::Switch},
    {"allow_photos", &WallSettings::allowPhotos, IntKind::Switch},
    {"allow_reactions", &WallSettings::allowReactions, IntKind::Switch},
    {"allow_word_fx", &WallSettings::allowWordFx, IntKind::Switch},
    {"allow_tip_fx", &WallSettings::allowTipFx, IntKind::Switch},
    {"allow_venue_fx", &WallSettings::allowVenueFx, IntKind::Switch},
    {"allow_hot_fx", &WallSettings::allowHotFx, IntKind::Switch},
    {"show_react_card", &WallSettings::showReactCard, IntKind::Switch},
    {"show_tippers_card", &WallSettings::showTippersCard, IntKind::Switch},
    {"auto_approve", &WallSettings::autoApprove, IntKind::Switch},
    {"repeat", &WallSettings::repeat, IntKind::Switch},
    {"notify", &WallSettings::notify, IntKind::Switch},
    {"req_alerts", &WallSettings::reqAlerts, IntKind::Switch},
    {"req_silent", &WallSettings::reqSilent, IntKind::Switch},
    {"game_chat", &WallSettings::gameChat, IntKind::Switch},
    {"req_typed", &WallSettings::reqTyped, IntKind::Switch},
    {"req_music", &WallSettings::reqMusic, IntKind::Switch},
    {"req_video", &WallSettings::reqVideo, IntKind::Switch},
    {"req_karaoke", &WallSettings::reqKaraoke, IntKind::Switch},
    {"req_styles", &WallSettings::reqStyles, IntKind::Switch},
    {"req_decades", &WallSettings::reqDecades, IntKind::Switch},
    {"req_art", &WallSettings::reqArt, IntKind::Switch},
    {"allow_all_emojis", &WallSettings::allowAllEmojis, IntKind::Switch},
    {"allow_multiple_emojis", &WallSettings::allowMultipleEmojis, IntKind::Switch},
    {"allow_unlimited_voting", &WallSettings::allowUnlimitedVoting, IntKind::Switch},
    {"allow_guest_colors", &WallSettings::allowGuestColors, IntKind::Switch},
    // allow_background_fx is handled before this table's end (older form).
    {"hot_need", &WallSettings::hotNeed, IntKind::HotNeed},
    {"hot_window", &WallSettings::hotWindow, IntKind::HotWindow},
    {"show_tips", &WallSettings::showTips, IntKind::Switch},
};

// Writing order of the integer keys.
const char* const kIntWriteOrder[] = {
    "enable", "net_mode", "net_port", "show_qr", "beat", "auto_approve", "repeat", "notify",
    "req_alerts", "req_silent", "hero_zoom", "hero_timer", "photo_focus", "allow_messages",
    "game_chat", "allow_requests", "allow_photos", "req_typed", "req_music", "req_video",
    "req_karaoke", "req_styles", "req_decades", "req_art", "allow_all_emojis",
    "allow_multiple_emojis", "allow_unlimited_voting", "allow_guest_colors", "allow_reactions",
    "allow_word_fx", "allow_tip_fx", "allow_venue_fx", "allow_hot_fx", "hot_need", "hot_window",
    "show_tips", "show_react_card", "show_tippers_card"};

// Null for an unknown name. WriteLoadedKeysInto uses the result unchecked, so every name in
// kIntWriteOrder must also stand in kIntKeys.
const IntKey* FindIntKey(const char* key) {
  for (const IntKey& k : kIntKeys)
    if (std::strcmp(k.key, key) == 0) return &k;
  return nullptr;
}

int ApplyIntKind(IntKind kind, int v) {
  switch (kind) {
    case IntKind::Switch: return v != 0 ? 1 : 0;
    case IntKind::NetMode: return ClampInt(v, 0, 2);
    // A port outside 1..65535 falls back to 8787 instead of the nearest limit: 70000 gives 8787,
    // not 65535. The other numbers are clamped, so hot_need=50 gives 30.
    case IntKind::NetPort: return (v >= 1 && v <= 65535) ? v : 8787;
    case IntKind::HotNeed: return ClampInt(v, 3, 30);
    case IntKind::HotWindow: return ClampInt(v, 10, 180);
  }
  return v;
}

struct RectKey {
  const char* key;
  LayoutRect WallSettings::*member;
};
// All five are read alike, but ComposeLayoutText always writes chat, qr and hero, while react and
// tippers are written only when their key is marked.
const RectKey kRectKeys[] = {{"chat", &WallSettings::chat},
                             {"qr", &WallSettings::qr},
                             {"hero", &WallSettings::hero},
                             {"react", &WallSettings::react},
                             {"tippers", &WallSettings::tippers}};

struct ColorKey {
  const char* key;
  uint32_t OverlayColors::*member;
};
const ColorKey kColorKeys[] = {{"color_shoutout", &OverlayColors::shoutout},
                               {"color_request", &OverlayColors::request},
                               {"color_photo", &OverlayColors::photo},
                               {"color_venue", &OverlayColors::venue}};

const char* const kLanguages[] = {"en", "cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"};

// Without "=" the whole line comes back. ApplyLine calls it only after a rule found the "=", so
// there it yields the bare key.
std::string KeyOfLine(const std::string& line) {
  size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(0, eq);
}

// A marked key is one WriteLoadedKeysInto may write. Marking is what carries a value into the next
// save; setting the field alone does not.
void Mark(LoadedKeys& keys, const std::string& key) {
  if (!key.empty()) keys.insert(key);
}

std::string RectText(const LayoutRect& r) {
  // Five decimals keep a rectangle stable to a hundred-thousandth of the screen over a read and a
  // write.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.5f,%.5f,%.5f,%.5f", static_cast<double>(r.x),
                static_cast<double>(r.y), static_cast<double>(r.w), static_cast<double>(r.h));
  return buf;
}

std::string ColorText(uint32_t argb) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%u,%u,%u", (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu);
  return buf;
}

// Writes one value with CR and LF made spaces.
void Put(std::string& text, const char* key, std::string value) {
  // A line break inside a value would end its line early, and the rest would be read as a line of
  // its own at the next load.
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  WriteLayoutLine(text, key, value.c_str());
}

// One line of the file, tried against every rule in order.
void ApplyLine(const std::string& line, WallSettings& s, LoadedKeys& keys, bool& holdSeen) {
  // 1. Rectangles.
  for (const RectKey& k : kRectKeys) {
    if (ReadRect(line, k.key, s.*k.member)) {
      Mark(keys, KeyOfLine(line));
      return;
    }
  }
  // 2. Colours.
  for (const ColorKey& k : kColorKeys) {
    // A broken value such as "color_photo=1,2" matches no later rule either. Its key is not marked
    // by this line, and the colour keeps what it held.
    if (ReadColor(line, k.key, s.colors.*k.member)) {
      Mark(keys, KeyOfLine(line));
      return;
    }
  }
  // 3. Integer keys, with the older allow_background_fx before hot_need.
  for (const IntKey& k : kIntKeys) {
    // The older key is tried when the loop reaches hot_need. It sets three effect switches at once
    // and marks their newer names, so a save writes those three; WriteLoadedKeysInto has no entry
    // for the older name and leaves its line alone.
    if (std::strcmp(k.key, "hot_need") == 0) {
      int v;
      if (ReadIntKey(line, "allow_background_fx", v)) {
        int on = v != 0 ? 1 : 0;
        s.allowWordFx = s.allowTipFx = s.allowVenueFx = on;
        Mark(keys, KeyOfLine(line));
        Mark(keys, "allow_word_fx");
        Mark(keys, "allow_tip_fx");
        Mark(keys, "allow_venue_fx");
        return;
      }
    }
    int v;
    if (ReadIntKey(line, k.key, v)) {
      // The raw number never reaches the settings; ApplyIntKind makes a switch 0 or 1 and brings
      // the others into range, so "beat=5" is stored as 1.
      s.*k.member = ApplyIntKind(k.kind, v);
      Mark(keys, KeyOfLine(line));
      return;
    }
  }
  // 4. Text keys by their leading text.
  auto starts = [&](const char* prefix, std::string& value) {
    size_t n = std::strlen(prefix);
    if (line.compare(0, n, prefix) != 0) return false;
    value = line.substr(n);
    return true;
  };
  std::string v;
  if (starts("tip_link3=", v)) {
    s.tipLink3 = TrimRight(v);
    Mark(keys, "tip_link3");
    return;
  }
  if (starts("tip_link2=", v)) {
    s.tipLink2 = TrimRight(v);
    Mark(keys, "tip_link2");
    return;
  }
  if (starts("tip_link=", v)) {
    s.tipLink = TrimRight(v);
    Mark(keys, "tip_link");
    return;
  }
  if (starts("media_dir=", v)) {
    v = TrimRight(v);
    // An empty value does not wipe the folder already held. If none is held after the last line,
    // ParseLayoutText puts in the default one.
    if (!v.empty()) s.mediaDir = v;
    Mark(keys, "media_dir");
    return;
  }
  if (starts("live_twitch=", v)) {
    s.liveTwitch = TrimIni(v.c_str(), 240);
    Mark(keys, "live_twitch");
    return;
  }
  if (starts("live_youtube=", v)) {
    s.liveYoutube = TrimIni(v.c_str(), 240);
    Mark(keys, "live_youtube");
    return;
  }
  if (starts("live_kick=", v)) {
    s.liveKick = TrimIni(v.c_str(), 240);
    Mark(keys, "live_kick");
    return;
  }
  if (starts("live_about=", v)) {
    s.liveAbout = TrimIni(v.c_str(), 180);
    Mark(keys, "live_about");
    return;
  }
  if (starts("lang=", v)) {
    std::string code = TrimIni(v.c_str(), 8);
    // An unknown code leaves both the language and the mark alone, so this line does not cause a
    // save to replace what stands in the file.
    if (IsWallLanguage(code)) {
      s.lang = code;
      Mark(keys, "lang");
    }
    return;
  }
  if (starts("net_id=", v)) {
    v = TrimRight(v);
    // A token of the wrong length or with other characters is dropped here. ParseLayoutText then
    // makes a new one, unless s already holds a valid token.
    if (ValidLinkToken(v, 8, 24)) {
      s.netId = v;
      Mark(keys, "net_id");
    }
    return;
  }
  if (starts("net_key=", v)) {
    v = TrimRight(v);
    if (ValidLinkToken(v, 16, 64)) {
      s.netKey = v;
      Mark(keys, "net_key");
    }
    return;
  }
  if (starts("brand_qr_set=", v)) {
    s.brandQrSet = (!v.empty() && v[0] == '1') ? 1 : 0;
    Mark(keys, "brand_qr_set");
    return;
  }
  if (starts("brand_qr=", v)) {
    v = TrimRight(v);
    if (v.size() > 64) v.resize(64);
    s.brandQr = v;
    Mark(keys, "brand_qr");
    return;
  }
  if (starts("brand_url=", v)) {
    s.brandUrl = SanitizeBrandUrl(TrimRight(v));
    Mark(keys, "brand_url");
    return;
  }
  if (starts("theme=", v)) {
    s.theme = ClampTheme(TrimRight(v));
    Mark(keys, "theme");
    return;
  }
  if (starts("qr_prompts_set=", v)) {
    s.qrPromptsSet = (!v.empty() && v[0] == '1') ? 1 : 0;
    Mark(keys, "qr_prompts_set");
    return;
  }
  // 5. Caption lines: qr_ba_N, qr_bb_N (N 0..7), qr_ea_N, qr_eb_N, qr_on_N (N 0..4).
  if (line.size() >= 7 && line.compare(0, 3, "qr_") == 0 && line[6] >= '0' && line[6] <= '9' &&
      line[5] == '_') {
    // For "qr_ea_3=Hi" the tag is "qr_ea_", n is 3 and the value "Hi" goes to qrEa[3]. The bounds
    // on n match the array use in WriteLoadedKeysInto: 8 lines for the ba and bb tags, 5 for the
    // others.
    std::string tag = line.substr(0, 6);
    int n = line[6] - '0';
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string value = TrimRight(line.substr(eq + 1));
      bool taken = true;
      if (tag == "qr_ba_" && n <= 7) s.qrBa[n] = PlatformWide(value);
      else if (tag == "qr_bb_" && n <= 7) s.qrBb[n] = PlatformWide(value);
      else if (tag == "qr_ea_" && n <= 4) s.qrEa[n] = PlatformWide(value);
      else if (tag == "qr_eb_" && n <= 4) s.qrEb[n] = PlatformWide(value);
      else if (tag == "qr_on_" && n <= 4) s.qrOn[n] = TrimIni(value.c_str(), 4096) == "1" ? 1 : 0;
      else taken = false;
      if (taken) {
        Mark(keys, KeyOfLine(line));
        return;
      }
    }
  }
  // 6. Featured hold time in seconds.
  int iv;
  if (ReadIntKey(line, "highlight_sec", iv)) {
    iv = ClampInt(iv, 3, 60);
    // The hold time is kept as a fraction of 3..60 seconds: 20 gives 17 / 57, about 0.298, and the
    // save turns it back with 0.298 * 57 + 3 = 20.
    s.holdFraction = static_cast<float>(iv - 3) / 57.0f;
    holdSeen = true;
    Mark(keys, "highlight_sec");
    return;
  }
  // 7. Older hold time, a fraction of 3..15 seconds.
  float fv;
  // highlight_sec wins in either order: seen earlier, it blocks this rule through holdSeen; seen
  // later, it overwrites the result.
  if (!holdSeen && ReadFloatKey(line, "duration", fv)) {
    fv = ClampUpperFirst(fv, 0.0f, 1.0f);
    // Moves the old fraction onto the 3..60 scale: 0.5 means 3 + 6 = 9 seconds, stored as 6 / 57,
    // about 0.105. Marking highlight_sec as well makes the next save write the 9 seconds under the
    // newer key.
    float seconds = 3.0f + 12.0f * fv;
    s.holdFraction = (seconds - 3.0f) / 57.0f;
    Mark(keys, "duration");
    Mark(keys, "highlight_sec");
    return;
  }
  // 8. Opacity.
  if (ReadFloatKey(line, "opacity", fv)) {
    s.opacity = ClampUpperFirst(fv, 0.2f, 1.0f);
    Mark(keys, "opacity");
    return;
  }
  // 9. Text size.
  if (ReadIntKey(line, "text_scale", iv) || ReadIntKey(line, "tv_text_scale", iv)) {
    // Both names fill the same field, and the last such line in the file decides. Only text_scale
    // is written back, which is why it is marked whichever name was read.
    s.textScale = ClampInt(iv, 25, 400);
    Mark(keys, KeyOfLine(line));
    Mark(keys, "text_scale");
    return;
  }
  // 10. Caption lines hidden.
  if (ReadIntKey(line, "hide_qr_caption", iv) || ReadIntKey(line, "qr_caption_hidden", iv)) {
    s.hideQrCaption = iv != 0 ? 1 : 0;
    Mark(keys, KeyOfLine(line));
    Mark(keys, "hide_qr_caption");
    return;
  }
}

}  // namespace

// ---- plain helpers ------------------------------------------------------------

std::string TrimIni(const char* value, size_t max) {
  // Null counts as empty text. The blanks go before the cut, so max counts bytes of the trimmed
  // value; tabs and line breaks left inside become spaces to keep the value on one line.
  std::string v = value ? value : "";
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' ' || v.back() == '\t'))
    v.pop_back();
  size_t start = 0;
  while (start < v.size() && (v[start] == ' ' || v[start] == '\t')) ++start;
  v.erase(0, start);
  for (char& c : v)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  if (v.size() > max) v.resize(max);
  return v;
}

// Returns "" for blank text and for any scheme other than lower-case http or https, so an ftp
// address is dropped. A bare host name gets https put in front, and that prefix counts toward the
// 200-byte limit.
std::string SanitizeBrandUrl(const std::string& text) {
  size_t a = 0, b = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  std::string v = text.substr(a, b - a);
  if (v.empty()) return "";
  // Backslashes are turned before the search for "://", so an address typed with them after the
  // colon still counts as having a scheme and gets no second one.
  for (char& c : v)
    if (c == '\\') c = '/';
  if (v.find("://") == std::string::npos) v = "https://" + v;
  if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) return "";
  if (v.size() > 200) v.resize(200);
  return v;
}

// Case does not matter for ASCII letters: "Neon" gives "neon". An empty or unknown name gives
// "club", so the result is always one of six names.
std::string ClampTheme(std::string theme) {
  for (char& c : theme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static const char* const kThemes[] = {"wedding", "event", "lounge", "garden", "neon"};
  for (const char* t : kThemes)
    if (theme == t) return theme;
  return "club";
}

std::string DefaultPicturesDir() {
  // An unset or empty HOME would give a path at the root of the disk, so the data folder is used
  // then.
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/Pictures/TAVRO";
  return PlatformDataDir() + "/uploads";
}

void EnsureFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  // The error_code form reports a failure in ec instead of throwing. ec is not passed on, so a
  // caller that needs the folder must check for it.
  std::filesystem::create_directories(path, ec);
}

void ClampLayoutRect(LayoutRect& r) {
  // Width and height come first because the limits of x and y depend on them. With w 0.5, an x of
  // 0.8 moves to 0.5, so the right edge ends at 1.0.
  r.w = ClampUpperFirst(r.w, 0.06f, 0.98f);
  r.h = ClampUpperFirst(r.h, 0.06f, 0.98f);
  r.x = ClampUpperFirst(r.x, 0.0f, 1.0f - r.w);
  r.y = ClampUpperFirst(r.y, 0.0f, 1.0f - r.h);
}

// The match is exact, so "EN" or "en-GB" is not accepted.
bool IsWallLanguage(const std::string& code) {
  for (const char* l : kLanguages)
    if (code == l) return true;
  return false;
}

bool ValidLinkToken(const std::string& s, size_t minLen, size_t maxLen) {
  if (s.size() < minLen || s.size() > maxLen) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The alphabet leaves out l, o, 0 and 1, which are easily misread, and stays within what
// ValidLinkToken accepts.
std::string RandomLinkToken(size_t n) {
  static const char kSet[] = "abcdefghijkmnpqrstuvwxyz23456789";  // 32 characters
  std::string out;
  unsigned char buf[64];
  while (out.size() < n) {
    // getrandom may return fewer bytes than asked; the outer loop then asks for the rest.
    size_t want = std::min(sizeof buf, n - out.size());
    ssize_t got = getrandom(buf, want, 0);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      // No system random source: fall back to the C library's.
      for (size_t i = 0; i < want; ++i) buf[i] = static_cast<unsigned char>(std::rand());
      got = static_cast<ssize_t>(want);
    }
    // The alphabet has 32 characters and 256 divides evenly by 32, so with & 31 each one stands
    // for exactly 8 byte values and none is favoured.
    for (ssize_t i = 0; i < got; ++i) out.push_back(kSet[buf[i] & 31]);
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // Cleared first, so out holds no older text after a failure. An empty file returns true with
  // empty text; only the return value tells it from an unreadable one.
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A read that fails (a folder where the file should be, an I/O error) throws from the stream buffer;
  // it is a file that cannot be read, never an exception out of the plug-in.
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    out.clear();
    return false;
  }
  return true;
}

// The same mutex as PlatformLayoutSaveMutex, so code locking it under either name excludes the
// other.
std::mutex& LayoutSaveMutex() { return PlatformLayoutSaveMutex(); }

// Replaces the file in one step: the text goes to a temporary file beside it, which is then
// renamed over path. Another reader sees the whole old text or the whole new one, and a failure
// before the rename leaves the old file as it was.
bool WriteFilePrivate(const std::string& path, const std::string& text) {
  std::string tmpl = path + ".XXXXXX";
  // mkostemp writes the chosen name over the X characters, so it needs a writable buffer ending in
  // a zero byte.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that the new name does not come to point at data that was never
  // written out.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(name.data());
  return ok;
}

bool FileMtimeSeconds(const std::string& path, long long& seconds) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Set only on success; when stat fails the caller's value stays.
  seconds = static_cast<long long>(st.st_mtim.tv_sec);
  return true;
}

void WriteLayoutLine(std::string& text, const char* key, const char* value) {
  // The "=" is part of the search text, so writing "qr" cannot hit a "qr_on_0" line.
  std::string k = std::string(key) + "=";
  size_t pos = 0;
  // pos may equal the size after a final line break; compare then sees an empty rest, finds no
  // match, and the loop ends.
  while (pos <= text.size()) {
    if (text.compare(pos, k.size(), k) == 0) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      // Only the text up to the line break is replaced, so the line keeps its place: setting qr to
      // 5 in "a=1\nqr=0\nb=2" gives "a=1\nqr=5\nb=2".
      text.replace(pos, end - pos, k + value);
      return;
    }
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  // Without this break a new key would be glued to an unfinished last line and lost as part of its
  // value.
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  text += k;
  text += value;
  text.push_back('\n');
}

// ---- reading and writing the whole file ---------------------------------------

LayoutParse ParseLayoutText(const std::string& text, WallSettings& s, LoadedKeys& keys) {
  LayoutParse result;
  // Only the key set starts afresh; s is not reset, so a setting the text does not name keeps the
  // value it came in with.
  keys.clear();
  bool holdSeen = false;
  // Lines are taken whole, however long.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(pos, end - pos);
    if (nl != std::string::npos) line.push_back('\n');
    ApplyLine(line, s, keys, holdSeen);
    pos = end + 1;
  }
  // Runs after all lines, so a valid token in the text or already in s is kept. A new token lives
  // only in s until the caller saves; the mark makes that save write it, and generatedCredentials
  // tells the caller there is something to save.
  if (!ValidLinkToken(s.netId, 8, 24)) {
    s.netId = RandomLinkToken(12);
    Mark(keys, "net_id");
    result.generatedCredentials = true;
  }
  if (!ValidLinkToken(s.netKey, 16, 64)) {
    s.netKey = RandomLinkToken(32);
    Mark(keys, "net_key");
    result.generatedCredentials = true;
  }
  if (s.mediaDir.empty()) {
    s.mediaDir = DefaultPicturesDir();
    Mark(keys, "media_dir");
  }
  // Covers rectangles the text did not name too, as they may come from the caller.
  for (const RectKey& k : kRectKeys) ClampLayoutRect(s.*k.member);
  return result;
}

// Writes only marked keys, so settings the file never named are not added with their current
// values. It does not write chat, qr, hero or edit; ComposeLayoutText does.
void WriteLoadedKeysInto(std::string& text, const WallSettings& s, const LoadedKeys& keys) {
  auto has = [&](const char* k) { return keys.count(k) != 0; };
  char buf[64];
  if (has("react")) Put(text, "react", RectText(s.react));
  if (has("tippers")) Put(text, "tippers", RectText(s.tippers));
  for (const ColorKey& k : kColorKeys)
    if (has(k.key)) Put(text, k.key, ColorText(s.colors.*k.member));
  for (const char* key : kIntWriteOrder) {
    if (!has(key)) continue;
    const IntKey* k = FindIntKey(key);
    std::snprintf(buf, sizeof buf, "%d", s.*k->member);
    Put(text, key, buf);
  }
  if (has("tip_link")) Put(text, "tip_link", s.tipLink);
  if (has("tip_link2")) Put(text, "tip_link2", s.tipLink2);
  if (has("tip_link3")) Put(text, "tip_link3", s.tipLink3);
  if (has("brand_url")) Put(text, "brand_url", s.brandUrl);
  if (has("brand_qr_set")) Put(text, "brand_qr_set", s.brandQrSet ? "1" : "0");
  if (has("brand_qr")) Put(text, "brand_qr", s.brandQr);
  if (has("qr_prompts_set")) Put(text, "qr_prompts_set", s.qrPromptsSet ? "1" : "0");
  for (int n = 0; n < 8; ++n) {
    std::string a = "qr_ba_" + std::to_string(n), b = "qr_bb_" + std::to_string(n);
    if (has(a.c_str())) Put(text, a.c_str(), PlatformUtf8(s.qrBa[n]));
    if (has(b.c_str())) Put(text, b.c_str(), PlatformUtf8(s.qrBb[n]));
  }
  for (int n = 0; n < 5; ++n) {
    std::string o = "qr_on_" + std::to_string(n), a = "qr_ea_" + std::to_string(n),
                b = "qr_eb_" + std::to_string(n);
    if (has(o.c_str())) Put(text, o.c_str(), s.qrOn[n] ? "1" : "0");
    if (has(a.c_str())) Put(text, a.c_str(), PlatformUtf8(s.qrEa[n]));
    if (has(b.c_str())) Put(text, b.c_str(), PlatformUtf8(s.qrEb[n]));
  }
  if (has("theme")) Put(text, "theme", s.theme);
  if (has("duration")) {
    // The value is on the 3..60 scale, not the older 3..15 one. Reading duration marks
    // highlight_sec as well, so the line written next carries the real seconds and decides at the
    // next load.
    std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(s.holdFraction));
    Put(text, "duration", buf);
  }
  if (has("highlight_sec")) {
    // Rounded, not cut off, because the stored float may lie just below the whole second: 19.9999
    // must be written as 20.
    std::snprintf(buf, sizeof buf, "%ld", std::lround(s.holdFraction * 57.0 + 3.0));
    Put(text, "highlight_sec", buf);
  }
  if (has("opacity")) {
    std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(s.opacity));
    Put(text, "opacity", buf);
  }
  if (has("text_scale")) Put(text, "text_scale", std::to_string(s.textScale));
  if (has("hide_qr_caption")) Put(text, "hide_qr_caption", s.hideQrCaption ? "1" : "0");
  if (has("media_dir")) Put(text, "media_dir", s.mediaDir);
  if (has("live_twitch")) Put(text, "live_twitch", s.liveTwitch);
  if (has("live_youtube")) Put(text, "live_youtube", s.liveYoutube);
  if (has("live_kick")) Put(text, "live_kick", s.liveKick);
  if (has("live_about")) Put(text, "live_about", s.liveAbout);
  if (has("lang")) Put(text, "lang", s.lang);
  if (has("net_id")) Put(text, "net_id", s.netId);
  if (has("net_key")) Put(text, "net_key", s.netKey);
}

// text is edited in place, so passing the file's current content keeps its other lines and their
// order, while an empty text gets just the written keys. These four lines are written whether or
// not their keys are marked.
void ComposeLayoutText(std::string& text, const WallSettings& s, const LoadedKeys& keys) {
  Put(text, "chat", RectText(s.chat));
  Put(text, "qr", RectText(s.qr));
  Put(text, "hero", RectText(s.hero));
  Put(text, "edit", s.edit ? "1" : "0");
  WriteLoadedKeysInto(text, s, keys);
}
