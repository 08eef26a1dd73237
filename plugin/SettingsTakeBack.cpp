/*
 * Takes settings that were changed on the server back into the plug-in's WallSettings. A table
 * describes each key, and TakeServerSettings walks it: it finds the name the server uses, compares
 * the value with the last push the server accepted, and applies it only when the two differ. The
 * comparison is what tells a server-side change from a local one that has not been pushed yet.
 * Afterwards the stored push is patched with the values now held, so the same difference is not
 * taken as new again. No state is kept here between calls; the caller owns both the settings and
 * the stored push.
 */
#include "plugin/SettingsTakeBack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Json.h"

namespace {

// Selects how a value is compared in SameAsPushed and how it is checked and stored in Apply. A new
// kind needs a case in Apply, and one in SameAsPushed unless comparing it as a string will do.
enum class Kind { Switch, Number, Theme, Lang, Text, Brand, Hold, Links };

// One key of the settings body: its name there, where the server reports it
// (a second name read when the first is missing or empty), the layout.ini
// key it lands in, and whether /api/display carries it.
struct PushedKey {
  // The name in the body the plug-in sends, and so the one looked up in the last accepted push.
  const char* pushed;
  const char* server;
  const char* serverAlias;
  const char* ini;
  Kind kind;
  bool inDisplay;
  // Must be set for Switch and Number rows, since Apply writes through it without a check.
  int WallSettings::*number = nullptr;
  // The range for Number rows; other kinds do not read it.
  int lo = 0, hi = 1;
  // Written through for Text rows only. Theme, Lang and Brand name their member directly in Apply.
  std::string WallSettings::*text = nullptr;
};

// allowBackgroundFx is not taken: the body always sends it as allowWordFx.
const PushedKey kPushedKeys[] = {
    {"autoApprove", "autoApprove", nullptr, "auto_approve", Kind::Switch, false, &WallSettings::autoApprove},
    {"repeatMessages", "repeatMessages", nullptr, "repeat", Kind::Switch, false, &WallSettings::repeat},
    {"allowMessages", "allowMessages", nullptr, "allow_messages", Kind::Switch, true, &WallSettings::allowMessages},
    {"gameChat", "gameChat", nullptr, "game_chat", Kind::Switch, false, &WallSettings::gameChat},
    {"allowRequests", "allowRequests", nullptr, "allow_requests", Kind::Switch, true, &WallSettings::allowRequests},
    {"allowPhotos", "allowPhotos", nullptr, "allow_photos", Kind::Switch, true, &WallSettings::allowPhotos},
    {"typedRequests", "typedRequests", nullptr, "req_typed", Kind::Switch, true, &WallSettings::reqTyped},
    {"reqMusic", "reqMusic", nullptr, "req_music", Kind::Switch, false, &WallSettings::reqMusic},
    {"reqVideo", "reqVideo", nullptr, "req_video", Kind::Switch, false, &WallSettings::reqVideo},
    {"reqKaraoke", "reqKaraoke", nullptr, "req_karaoke", Kind::Switch, false, &WallSettings::reqKaraoke},
    {"reqStyles", "reqStyles", nullptr, "req_styles", Kind::Switch, false, &WallSettings::reqStyles},
    {"reqDecades", "reqDecades", nullptr, "req_decades", Kind::Switch, false, &WallSettings::reqDecades},
    {"reqArt", "reqArt", nullptr, "req_art", Kind::Switch, false, &WallSettings::reqArt},
    {"allowAllEmojis", "allowAllEmojis", nullptr, "allow_all_emojis", Kind::Switch, false,
     &WallSettings::allowAllEmojis},
    {"allowMultipleEmojis", "allowMultipleEmojis", nullptr, "allow_multiple_emojis", Kind::Switch, false,
     &WallSettings::allowMultipleEmojis},
    {"allowUnlimitedVoting", "allowUnlimitedVoting", nullptr, "allow_unlimited_voting", Kind::Switch, false,
     &WallSettings::allowUnlimitedVoting},
    {"allowGuestColors", "allowGuestColors", nullptr, "allow_guest_colors", Kind::Switch, false,
     &WallSettings::allowGuestColors},
    {"allowReactions", "allowReactions", nullptr, "allow_reactions", Kind::Switch, true,
     &WallSettings::allowReactions},
    {"allowWordFx", "allowWordFx", nullptr, "allow_word_fx", Kind::Switch, true, &WallSettings::allowWordFx},
    {"allowTipFx", "allowTipFx", nullptr, "allow_tip_fx", Kind::Switch, true, &WallSettings::allowTipFx},
    {"allowVenueFx", "allowVenueFx", nullptr, "allow_venue_fx", Kind::Switch, true, &WallSettings::allowVenueFx},
    {"allowHotFx", "allowHotFx", nullptr, "allow_hot_fx", Kind::Switch, true, &WallSettings::allowHotFx},
    {"hotNeed", "hotNeed", nullptr, "hot_need", Kind::Number, true, &WallSettings::hotNeed, 3, 30},
    {"hotWindowSec", "hotWindowSec", nullptr, "hot_window", Kind::Number, true, &WallSettings::hotWindow, 10, 180},
    {"showTipsOnWall", "showTipsOnWall", nullptr, "show_tips", Kind::Switch, false, &WallSettings::showTips},
    {"tipLinks", "tipLinks", nullptr, "tip_link", Kind::Links, false},
    {"duration", "duration", nullptr, "highlight_sec", Kind::Hold, false},
    {"theme", "theme", nullptr, "theme", Kind::Theme, true, nullptr, 0, 1, &WallSettings::theme},
    {"mediaDir", "mediaDir", nullptr, "media_dir", Kind::Text, false, nullptr, 0, 1, &WallSettings::mediaDir},
    {"brandUrl", "brandUrl", nullptr, "brand_url", Kind::Brand, false, nullptr, 0, 1, &WallSettings::brandUrl},
    {"textScale", "textScale", "tvTextScale", "text_scale", Kind::Number, true, &WallSettings::textScale, 25, 400},
    {"hideQrCaption", "hideQrCaption", "qrCaptionHidden", "hide_qr_caption", Kind::Switch, true,
     &WallSettings::hideQrCaption},
    {"lang", "lang", nullptr, "lang", Kind::Lang, true, nullptr, 0, 1, &WallSettings::lang},
};

// Matches the quoted key with the colon right behind it, so a body with a blank before the colon
// counts as lacking the key.
bool HasKey(const std::string& text, const char* key) {
  return text.find("\"" + std::string(key) + "\":") != std::string::npos;
}

// The name the server reports the key under: the first one present with a
// value that is not empty; nullptr when neither is.
const char* ReportedName(const std::string& server, const PushedKey& k) {
  // The main name wins over the alias when both carry a value.
  for (const char* name : {k.server, k.serverAlias}) {
    // A brand address is cleared on the booth with an empty text.
    const bool emptyCounts = k.kind == Kind::Links || k.kind == Kind::Brand;
    // For kinds other than Links and Brand, an empty value means the server has nothing to say,
    // and the setting is left alone.
    if (name && HasKey(server, name) && (emptyCounts || !JsonString(server, name).empty())) return name;
  }
  return nullptr;
}

// Cuts toward zero, then limits: with the range 3 to 30, 29.9 gives 29 and 31 gives 30. The limit
// is applied while the value is still a double, because converting one that does not fit an int is
// undefined.
int TruncClamp(double v, int lo, int hi) {
  // Only NaN differs from itself; it becomes the lower limit.
  if (!(v == v)) return lo;
  v = std::trunc(v);
  return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

// The server's value equals the pushed one, compared as the kind reads it.
bool SameAsPushed(const std::string& server, const char* name, const std::string& pushed, const PushedKey& k) {
  // With no accepted push to compare with, the server's value counts as different and Apply
  // decides whether anything changes.
  if (pushed.empty() || !HasKey(pushed, k.pushed)) return false;
  switch (k.kind) {
    case Kind::Switch:
      return JsonBool(server, name, false) == JsonBool(pushed, k.pushed, false);
    case Kind::Number:
    case Kind::Hold:
      // The tolerance absorbs the rounding of numbers printed as text.
      return std::fabs(JsonNumber(server, name, -1e9) - JsonNumber(pushed, k.pushed, -1e9)) < 0.05;
    case Kind::Links: {
      std::vector<std::string> a, b;
      JsonStringArray(server, name, 3, a);
      JsonStringArray(pushed, k.pushed, 3, b);
      // Padding makes a short list equal to one with empty links at the end, so ["a"] matches
      // ["a","",""].
      a.resize(3);
      b.resize(3);
      return a == b;
    }
    default:
      return JsonString(server, name) == JsonString(pushed, k.pushed);
  }
}

// Applies the server's value; true when the setting changed.
bool Apply(const std::string& server, const char* name, const PushedKey& k, WallSettings& s) {
  switch (k.kind) {
    case Kind::Switch: {
      const int v = JsonBool(server, name, false) ? 1 : 0;
      if (s.*k.number == v) return false;
      s.*k.number = v;
      return true;
    }
    case Kind::Number: {
      // The current setting is the fallback for a number that cannot be read.
      const int v = TruncClamp(JsonNumber(server, name, s.*k.number), k.lo, k.hi);
      if (s.*k.number == v) return false;
      s.*k.number = v;
      return true;
    }
    case Kind::Hold: {
      // The setting is stored as a fraction of the range from 3 to 60 seconds: 3 gives 0, 31.5
      // gives 28.5 / 57 = 0.5, and 60 gives 1.
      const double seconds = std::clamp(JsonNumber(server, name, s.HoldSeconds()), 3.0, 60.0);
      // Compared in seconds with some slack, because the float fraction does not reproduce the
      // seconds exactly.
      if (std::fabs(seconds - s.HoldSeconds()) < 0.05) return false;
      s.holdFraction = static_cast<float>((seconds - 3.0) / 57.0);
      return true;
    }
    case Kind::Theme: {
      const std::string v = ClampTheme(JsonString(server, name));
      if (s.theme == v) return false;
      s.theme = v;
      return true;
    }
    case Kind::Lang: {
      const std::string v = JsonString(server, name);
      // A language the wall does not know is ignored, and the present one stays.
      if (!IsWallLanguage(v) || s.lang == v) return false;
      s.lang = v;
      return true;
    }
    case Kind::Brand: {
      // Cleaned before the comparison, so a server text that merely cleans up to the present
      // address is no change.
      const std::string v = SanitizeBrandUrl(JsonString(server, name));
      if (s.brandUrl == v) return false;
      s.brandUrl = v;
      return true;
    }
    case Kind::Text: {
      const std::string v = TrimIni(JsonString(server, name).c_str(), 1024);
      if (v.empty() || s.*k.text == v) return false;  // an empty album folder means the default one
      s.*k.text = v;
      return true;
    }
    case Kind::Links: {
      std::vector<std::string> v;
      // A list that is missing or cut off leaves all three links untouched.
      if (!JsonStringArray(server, name, 3, v)) return false;
      // A shorter list clears the links after its end, so links removed on the server disappear
      // here too.
      v.resize(3);
      for (std::string& link : v) link = TrimIni(link.c_str(), 300);
      if (s.tipLink == v[0] && s.tipLink2 == v[1] && s.tipLink3 == v[2]) return false;
      s.tipLink = v[0];
      s.tipLink2 = v[1];
      s.tipLink3 = v[2];
      return true;
    }
  }
  return false;
}

// Where key's value stands in a flat JSON object text: [begin, end).
bool ValueSpan(const std::string& text, const char* key, size_t& begin, size_t& end) {
  // The span covers the raw value, with quotes or brackets included. In {"a":12,"b":[1,2]} the key
  // a gives 12 and b gives [1,2].
  const std::string head = "\"" + std::string(key) + "\":";
  size_t at = text.find(head);
  if (at == std::string::npos) return false;
  at += head.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  begin = at;
  int depth = 0;
  bool inString = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\') {
        ++at;
      } else if (c == '"') {
        inString = false;
        // A string outside any bracket is the whole value; one inside a list or object is just
        // passed over.
        if (depth == 0) {
          end = at + 1;
          return true;
        }
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) break;  // the object's end closes a bare value
      if (--depth == 0) {
        end = at + 1;
        return true;
      }
    } else if (c == ',' && depth == 0) {
      // A comma outside brackets ends a bare value such as a number or true.
      break;
    }
  }
  // An escape at the very end can push the position past the text. That, an open string or an
  // unclosed bracket means the value is cut off.
  if (at > text.size() || depth != 0 || inString) return false;
  end = at;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  // An empty span is refused, so FollowHeld never replaces a value with nothing.
  return end > begin;
}

// key's value in body becomes the one held has; a body without the key is
// left as it is (the key is then taken as read every time).
void FollowHeld(std::string& body, const char* key, const std::string& held) {
  size_t b = 0, e = 0, hb = 0, he = 0;
  if (!ValueSpan(body, key, b, e) || !ValueSpan(held, key, hb, he)) return;
  // Copies the raw text, quotes and escapes included, so nothing has to be encoded again.
  body.replace(b, e - b, held, hb, he - hb);
}

}  // namespace

// Returns true only for a list that is properly closed. On false, out may already hold some
// entries, so callers must check the result or accept a partial list. Entries beyond max are
// scanned but not stored, and a longer list still succeeds.
bool JsonStringArray(const std::string& text, const char* key, size_t max, std::vector<std::string>& out) {
  out.clear();
  const std::string head = "\"" + std::string(key) + "\":";
  size_t at = text.find(head);
  if (at == std::string::npos) return false;
  at += head.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  if (at >= text.size() || text[at] != '[') return false;
  ++at;
  while (at < text.size() && text[at] != ']') {
    if (text[at] != '"') {
      ++at;  // commas and blanks
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    // The string has no closing quote, so the list is cut off.
    if (end >= text.size()) return false;
    // Unescaped by the same reader as every other string.
    if (out.size() < max) out.push_back(JsonString("{\"v\":" + text.substr(at, end + 1 - at) + "}", "v"));
    at = end + 1;
  }
  return at < text.size();
}

// Returns the ini keys to save and whether the settings must be posted again. With displayOnly,
// keys that the display answer does not carry are skipped, so their absence is not examined at
// all.
SettingsTaken TakeServerSettings(const std::string& server, std::string& lastAccepted, WallSettings& s,
                                 bool displayOnly) {
  SettingsTaken taken;
  std::vector<const char*> differing;
  for (const PushedKey& k : kPushedKeys) {
    if (displayOnly && !k.inDisplay) continue;
    const char* name = ReportedName(server, k);
    if (!name) continue;
    // The server still has what was last pushed, so any difference from s is a local change and
    // must not be undone.
    if (SameAsPushed(server, name, lastAccepted, k)) continue;
    // Noted before Apply, because the stored push has to be updated even when the setting already
    // had this value.
    differing.push_back(k.pushed);
    if (!Apply(server, name, k, s)) continue;
    if (k.kind == Kind::Links) {
      // One server list fills three settings, each with an ini key of its own.
      taken.iniKeys.insert(taken.iniKeys.end(), {"tip_link", "tip_link2", "tip_link3"});
    } else {
      taken.iniKeys.push_back(k.ini);
    }
    if (k.kind == Kind::Lang || k.number == &WallSettings::reqTyped) taken.forcesRepost = true;
  }
  // The server and the plug-in now agree on these keys (or the plug-in holds
  // the server's value within its own ranges): the next change is measured
  // from there, not from the older push.
  if (!differing.empty() && !lastAccepted.empty()) {
    // Built after all rows are applied, so it holds the limited values. Say the last push had
    // hotNeed 10 and the server reports 40: the setting becomes 30, and so does the stored push.
    // Next time 40 still differs from 30, but Apply finds 30 already set and reports no change.
    const std::string held = SettingsBody(s);
    for (const char* key : differing) FollowHeld(lastAccepted, key, held);
  }
  return taken;
}
