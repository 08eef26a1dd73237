// The caption slides around the QR code and the phrase packs of lang.json.
#include "plugin/QrPrompts.h"

#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/PlatformMac.h"
#include "plugin/VideoWallPluginMac.h"

namespace {

// Both wordings of one built-in caption. The texts are English because they double as lookup keys
// into the phrase packs. QrShownLineFor picks between the 1 and 0 members by netMode, and mask
// goes unchanged into the frame as featureMask.
struct BuiltInCaption {
  const wchar_t* a1;  // first line, online link
  const wchar_t* a0;  // first line, venue network
  const wchar_t* b1;  // second line, online link
  const wchar_t* b0;  // second line, venue network
  int mask;
};

// Indexed by caption number, in step with qrBa and qrBb in the settings, so the order must not
// change. Entry 0 varies its first line with the network mode and the others vary their second
// line, which QrShownLineFor relies on. Rewording a text here also needs the same key in
// lang.json, or its translations are no longer found.
const BuiltInCaption kA[8] = {
    {L"SCAN THIS CODE", L"JOIN THE VENUE WI-FI AND SCAN THIS CODE", L"It opens on your phone",
     L"It opens on your phone", 0},
    {L"SEND A SHOUTOUT", L"SEND A SHOUTOUT", L"Scan this code", L"Join the venue Wi-Fi and scan this code", 1},
    {L"REQUEST A SONG", L"REQUEST A SONG", L"Scan this code", L"Join the venue Wi-Fi and scan this code", 2},
    {L"SEND A PHOTO", L"SEND A PHOTO", L"Scan this code", L"Join the venue Wi-Fi and scan this code", 4},
    {L"VOTE IN LIVE POLLS", L"VOTE IN LIVE POLLS", L"Scan this code", L"Join the venue Wi-Fi and scan this code", 0},
    {L"PLAY GAMES FROM YOUR PHONE WHEN LIVE", L"PLAY GAMES FROM YOUR PHONE WHEN LIVE", L"Scan this code",
     L"Join the venue Wi-Fi and scan this code", 0},
    {L"TIP THE DJ", L"TIP THE DJ", L"Scan this code", L"Join the venue Wi-Fi and scan this code", 8},
    {L"REACT LIVE WITH EMOJIS \U0001F44D \u2764\uFE0F \U0001F602 \U0001F525",
     L"REACT LIVE WITH EMOJIS \U0001F44D \u2764\uFE0F \U0001F602 \U0001F525", L"Scan this code",
     L"Join the venue Wi-Fi and scan this code", 16},
};

// "en" has to stay first: each later pack starts as a copy of the English one, which must be
// filled by then.
const char* const kCodes[] = {"en", "cy", "fr", "es", "de", "it", "pl", "pt", "ro", "ar"};

using Pack = std::map<std::wstring, std::wstring>;
// Language code to pack; a pack maps the English phrase to its translation.
std::map<std::string, Pack> gPhrasePacks;
bool gPhrasesLoaded = false;
std::mutex gPhraseMu;  // guards the first load; the packs are read-only afterwards

// Writes one to three bytes by the size of the code point. For example 0xE9 gives C3 A9, and
// 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Unescapes the raw bytes of one JSON string (quotes not included).
std::string Unescape(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // A lone backslash at the very end has nothing to escape and is kept as text.
    if (c != '\\' || i + 1 >= raw.size()) {
      out.push_back(c);
      continue;
    }
    char e = raw[++i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned cp = 0;
        for (int k = 0; k < 4; ++k) {
          // When the text ends early the missing digits are read as 0, so the index never runs
          // past the end.
          char h = (i + 1 < raw.size()) ? raw[++i] : '0';
          cp = cp * 16 + static_cast<unsigned>(HexDigit(h));
        }
        AppendUtf8(out, cp);
        break;
      }
      // An escaped quote, backslash or slash stands for itself.
      default: out.push_back(e); break;
    }
  }
  return out;
}

// The string pairs at depth 1 of an object text.
void ReadPairs(const std::string& obj, Pack& pack) {
  // Braces inside strings never reach this counter, because the quote branch jumps over the whole
  // string.
  int depth = 0;
  bool haveKey = false;
  std::string key;
  for (size_t i = 0; i < obj.size(); ++i) {
    char c = obj[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == '"') {
      std::string raw;
      size_t j = i + 1;
      while (j < obj.size() && obj[j] != '"') {
        // The backslash stays in raw along with the character after it. That way an escaped quote
        // does not end the string here, and Unescape can still decode it later.
        if (obj[j] == '\\' && j + 1 < obj.size()) {
          raw.push_back(obj[j]);
          ++j;
        }
        raw.push_back(obj[j]);
        ++j;
      }
      i = j;  // at the closing quote (or the end)
      if (depth != 1) continue;
      // Strings at this depth alternate between key and value; colons, commas and blanks are
      // simply passed over.
      if (!haveKey) {
        key = raw;
        haveKey = true;
      } else {
        // Overwrites the English text copied into the pack beforehand, so only phrases that the
        // language lacks stay English.
        pack[PlatformWide(Unescape(key))] = PlatformWide(Unescape(raw));
        haveKey = false;
      }
    }
  }
}

// The caller must hold gPhraseMu.
void EnsurePhrasesLocked() {
  if (gPhrasesLoaded) return;
  // Set before reading, so a missing or unreadable file is not tried again on every lookup; the
  // phrases then stay in built-in English.
  gPhrasesLoaded = true;
  std::string path = PlatformDataDir() + "/web/lang.json";
  if (::access(path.c_str(), R_OK) != 0) {
    std::string mark = BundleBrandFile("tavro-mark.png");
    size_t at = mark.rfind("/brand/");
    // The bundle's web folder is a sibling of its brand folder: X/brand/tavro-mark.png leads to
    // X/web/lang.json.
    if (at != std::string::npos) path = mark.substr(0, at) + "/web/lang.json";
  }
  std::string text;
  if (!ReadWholeFile(path, text)) return;
  std::string booth = JsonSliceObject(text, "booth");
  if (booth.empty()) return;
  for (const char* code : kCodes) {
    Pack& pack = gPhrasePacks[code];
    // Map references survive later insertions, so pack stays valid while "en" is looked up. A
    // language without an object of its own keeps this plain English copy.
    if (std::string(code) != "en") pack = gPhrasePacks["en"];
    std::string obj = JsonSliceObject(booth, code);
    if (!obj.empty()) ReadPairs(obj, pack);
  }
}

}  // namespace

std::string JsonSliceObject(const std::string& text, const std::string& key) {
  const std::string needle = "\"" + key + "\"";
  size_t at = text.find(needle);
  if (at == std::string::npos) return "";
  size_t open = text.find('{', at);
  // The quoted key takes key.size() + 2 characters, so at most six may stand between it and the
  // brace. A brace further away belongs to something else. Only the first occurrence of the quoted
  // key is considered.
  if (open == std::string::npos || open - at > key.size() + 8) return "";
  int depth = 0;
  bool inString = false;
  for (size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string and expose its
      // braces to the count.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{') ++depth;
    else if (c == '}' && --depth == 0) return text.substr(open, i - open + 1);
  }
  // The braces never balanced, so a cut-off object gives nothing rather than a fragment.
  return "";
}

void EnsurePhrases() {
  std::lock_guard<std::mutex> lk(gPhraseMu);
  EnsurePhrasesLocked();
}

// Lookups read the packs without the lock once they are loaded, so this must not run while another
// thread is in PhraseFor or SamePhrase.
void ResetPhrasesForTest() {
  std::lock_guard<std::mutex> lk(gPhraseMu);
  gPhrasePacks.clear();
  gPhrasesLoaded = false;
}

std::wstring PhraseFor(const char* code, const wchar_t* english) {
  if (!english || !*english) return L"";
  EnsurePhrases();
  auto pack = gPhrasePacks.end();
  if (code && *code) pack = gPhrasePacks.find(code);
  if (pack == gPhrasePacks.end()) pack = gPhrasePacks.find("en");
  // No pack exists at all when the file could not be read or had no "booth" object.
  if (pack == gPhrasePacks.end()) return english;
  auto hit = pack->second.find(english);
  // An empty translation counts as missing.
  if (hit != pack->second.end() && !hit->second.empty()) return hit->second;
  return english;
}

bool SamePhrase(const std::wstring& text, const wchar_t* english) {
  if (text.empty() || !english || !*english) return false;
  if (text == english) return true;
  EnsurePhrases();
  // Every language is searched, since a saved text may date from when the wall was set to another
  // one.
  for (const auto& [code, pack] : gPhrasePacks) {
    auto hit = pack.find(english);
    if (hit != pack.end() && !hit->second.empty() && hit->second == text) return true;
  }
  return false;
}

void QrShownLineFor(const WallSettings& s, int i, std::wstring& lineA, std::wstring& lineB) {
  lineA.clear();
  lineB.clear();
  // Both lines are already empty here, which is what a caller gets for an index outside the table.
  if (i < 0 || i > 7) return;
  const std::string lang = s.lang.empty() ? "en" : s.lang;
  const bool online = s.netMode == 1;
  const BuiltInCaption& c = kA[i];
  const wchar_t* curA = online ? c.a1 : c.a0;
  const wchar_t* othA = online ? c.a0 : c.a1;
  const wchar_t* curB = online ? c.b1 : c.b0;
  const wchar_t* othB = online ? c.b0 : c.b1;
  // Without saved captions the built-in wording is translated directly.
  if (!s.qrPromptsSet) {
    lineA = PhraseFor(lang.c_str(), curA);
    lineB = PhraseFor(lang.c_str(), curB);
    return;
  }
  lineA = s.qrBa[i];
  lineB = s.qrBb[i];
  // A saved line that is still a stock phrase follows the current language and network mode, while
  // the user's own wording is shown as typed. The other mode's first line needs checking for
  // caption 0 only, as the rest use one text for both modes.
  if (SamePhrase(lineA, curA) || (i == 0 && SamePhrase(lineA, othA))) lineA = PhraseFor(lang.c_str(), curA);
  // For example, caption 1 saved as "Join the venue Wi-Fi and scan this code" matches othB when
  // netMode is 1, so it becomes the translation of "Scan this code". An empty saved line matches
  // nothing and stays empty.
  if (SamePhrase(lineB, curB) || SamePhrase(lineB, othB)) lineB = PhraseFor(lang.c_str(), curB);
}

// Positions carry meaning: 0 to 7 are the built-in captions and 8 to 12 the custom ones. A
// switched-off custom caption is still appended with on set to false, so the positions never
// shift.
void FillQrPromptsFor(const WallSettings& s, OverlayFrame& frame) {
  frame.qrPrompts.clear();
  for (int i = 0; i < 8; ++i) {
    OverlayFrame::QrPrompt p;
    QrShownLineFor(s, i, p.lineA, p.lineB);
    p.featureMask = kA[i].mask;
    p.on = true;
    frame.qrPrompts.push_back(std::move(p));
  }
  for (int n = 0; n < 5; ++n) {
    OverlayFrame::QrPrompt p;
    p.lineA = s.qrEa[n];
    p.lineB = s.qrEb[n];
    p.featureMask = 0;
    p.on = s.qrOn[n] != 0;
    frame.qrPrompts.push_back(std::move(p));
  }
}

void VideoWallPluginMac::FillQrPrompts(OverlayFrame& frame) const { FillQrPromptsFor(SettingsSnapshot(), frame); }

void VideoWallPluginMac::FillQrPromptsWith(const WallSettings& s, OverlayFrame& frame) const {
  FillQrPromptsFor(s, frame);
}

void VideoWallPluginMac::QrShownLine(int index, std::wstring& lineA, std::wstring& lineB) const {
  QrShownLineFor(SettingsSnapshot(), index, lineA, lineB);
}
