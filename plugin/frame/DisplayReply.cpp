/*
 * Turns the JSON body of a display reply into an OverlayFrame of bounded size.
 * FrameFromDisplayReply reads each key straight from the same body, so the order of its reads does
 * not matter. Plain texts go through Text, while the feed, vote bars, reactions and game records
 * have their own parsers or caps that bound both the number of entries and their length. Numbers
 * are brought into range before they are narrowed to int or float. Nothing is kept between calls,
 * and a malformed field falls back to a default or a bound instead of failing the whole frame.
 */
#include "plugin/frame/DisplayReply.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Json.h"
#include "plugin/frame/FrameLimits.h"

namespace {

// Calls fn(line) for every non-empty line, one trailing CR removed, until
// fn answers false.
template <class Fn>
void ForEachLine(const std::string& packed, Fn fn) {
  size_t start = 0;
  while (start <= packed.size()) {
    size_t end = packed.find('\n', start);
    if (end == std::string::npos) end = packed.size();
    std::string line = packed.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && !fn(line)) return;
    // At the last line end equals the size, so start passes it and the loop ends; a lone "\r" has
    // become empty by then and is skipped.
    start = end + 1;
  }
}

// The reply's text of key, cut to maxChars characters.
std::string Text(const std::string& body, const char* key, size_t maxChars) {
  std::string t = JsonString(body, key);
  CutToChars(t, maxChars);
  return t;
}

// Reads the number at the front of the field and ignores what follows: "12x" gives 12, while "x",
// "-3" and "3000000000" all give 0.
int32_t LeadingVotes(const std::string& field) {
  const char* s = field.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would turn a
  // good count into 0.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX || v < 0) return 0;
  return static_cast<int32_t>(v);
}

// "r,g,b" as "%d,%d,%d" reads it: white space before each number, a number
// that cannot be read leaves its channel and the following ones unchanged.
uint32_t PackedColour(const std::string& field) {
  // These defaults show through for channels that were not read: "10,20" ends as 10,20,24, packed
  // as 0xFF0A1418.
  long long rgb[3] = {255, 122, 24};
  const char* p = field.c_str();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // The comma must follow the digits directly, so "10 ,20" stops after the first channel.
      if (*p != ',') break;
      ++p;
    }
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    rgb[i] = v;
    p = end;
  }
  // Alpha is always opaque. Each channel keeps only its low eight bits, so it wraps instead of
  // clamping: 300 becomes 44 and -1 becomes 255.
  return 0xFF000000u | ((static_cast<uint32_t>(rgb[0]) & 0xFFu) << 16) |
         ((static_cast<uint32_t>(rgb[1]) & 0xFFu) << 8) | (static_cast<uint32_t>(rgb[2]) & 0xFFu);
}

// Truncates toward zero; NaN and values beyond the 32-bit range (which a
// plain conversion would leave undefined) read as 0 or the nearest bound.
int32_t TruncToInt(double v) {
  // NaN fails both range checks below and would reach the cast, so it has to leave first.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Seconds of a clock on the TV: NaN reads 0 and anything past a million
// seconds (eleven days) reads as that bound, so the painters' roundings to
// whole seconds, tenths and milliseconds all stay within an int.
float ClockSeconds(double v) {
  constexpr double kLimit = 1e6;
  // clamp would hand NaN back unchanged, since its comparisons are all false. At the limit, a
  // million seconds is 1e9 milliseconds, still below the int maximum of 2147483647.
  if (!(v == v)) return 0.f;
  return static_cast<float>(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

std::vector<std::string> SplitPackedFields(const std::string& line, size_t n) {
  std::vector<std::string> fields(n);
  size_t pos = 0;
  // pos may equal the line's length after a trailing tab; the last field is then empty. With n =
  // 4, "a\tb" gives "a", "b" and two empty fields, so callers can index up to n - 1 unchecked.
  for (size_t i = 0; i < n && pos <= line.size(); ++i) {
    size_t tab = line.find('\t', pos);
    if (tab == std::string::npos) {
      fields[i] = line.substr(pos);
      break;
    }
    fields[i] = line.substr(pos, tab - pos);
    pos = tab + 1;
  }
  return fields;
}

std::vector<ChatMsg> ParseFeedPacked(const std::string& packed) {
  std::vector<ChatMsg> out;
  ForEachLine(packed, [&](const std::string& line) {
    std::vector<std::string> f = SplitPackedFields(line, 8);
    // Answering true skips just this line; false would end the whole feed.
    if (f[0].empty()) return true;
    ChatMsg m;
    m.id = std::move(f[0]);
    m.kind = std::move(f[1]);
    m.name = std::move(f[2]);
    m.text = std::move(f[3]);
    m.photo = std::move(f[4]);
    // Capped entry by entry, so the fields moved out around it are not affected.
    m.reactions = CapReactions(f[5]);
    m.color = std::move(f[6]);
    m.hot = f[7] == "1";
    CutToChars(m.id, FrameLimits::kWordChars);
    CutToChars(m.kind, FrameLimits::kWordChars);
    CutToChars(m.name, FrameLimits::kNameChars);
    CutToChars(m.text, FrameLimits::kTextChars);
    CutToChars(m.photo, FrameLimits::kPathChars);
    CutToChars(m.color, FrameLimits::kWordChars);
    out.push_back(std::move(m));
    // Oldest first: only the newest lines stay, so the window keeps sliding.
    if (out.size() > 2 * FrameLimits::kFeedLines)
      out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(FrameLimits::kFeedLines));
    return true;
  });
  // The loop trims only on reaching 25 messages, which spares an erase per line, so up to 24 can
  // be left here; this brings them down to the last 12.
  if (out.size() > FrameLimits::kFeedLines)
    out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(FrameLimits::kFeedLines));
  return out;
}

std::vector<VoteBar> ParseVoteBars(const std::string& packed) {
  std::vector<VoteBar> out;
  ForEachLine(packed, [&](const std::string& line) {
    std::vector<std::string> f = SplitPackedFields(line, 4);
    // Only the label is required; a bar with an empty id is kept.
    if (f[1].empty()) return true;
    VoteBar b;
    b.id = std::move(f[0]);
    b.label = std::move(f[1]);
    b.votes = LeadingVotes(f[2]);
    b.argb = PackedColour(f[3]);
    CutToChars(b.id, FrameLimits::kWordChars);
    CutToChars(b.label, FrameLimits::kLabelChars);
    out.push_back(std::move(b));
    // Unlike the feed, the first options win, so reading can stop as soon as the list is full.
    return out.size() < FrameLimits::kVoteBars;
  });
  return out;
}

OverlayFrame FrameFromDisplayReply(const std::string& body) {
  OverlayFrame f;
  // Cut to the same bound as the feed's ids, so an id that appears in both places stays equal
  // after cutting.
  f.featuredId = Text(body, "featuredId", FrameLimits::kWordChars);
  f.type = Text(body, "type", FrameLimits::kWordChars);
  f.name = Text(body, "name", FrameLimits::kNameChars);
  f.text = Text(body, "text", FrameLimits::kTextChars);
  f.photo = Text(body, "photo", FrameLimits::kPathChars);
  f.color = Text(body, "color", FrameLimits::kWordChars);
  f.reactions = CapReactions(JsonString(body, "reactions"));
  f.joinUrl = Text(body, "joinUrl", FrameLimits::kPathChars);
  f.hot = JsonBool(body, "hot", false);
  f.feed = ParseFeedPacked(JsonString(body, "feedPacked"));

  f.voteActive = JsonBool(body, "voteActive", false);
  f.voteClosed = JsonBool(body, "voteClosed", false);
  f.voteTitle = Text(body, "voteTitle", FrameLimits::kTextChars);
  f.votePhoto = Text(body, "votePhoto", FrameLimits::kPathChars);
  f.voteRemain = ClockSeconds(JsonNumber(body, "voteRemain", 0));
  f.voteClosedFor = ClockSeconds(JsonNumber(body, "voteClosedFor", 0));
  f.voteDuration = ClockSeconds(JsonNumber(body, "voteDuration", 60));
  f.voteBars = ParseVoteBars(JsonString(body, "voteBars"));

  f.gameActive = JsonBool(body, "gameActive", false);
  f.gameKind = Text(body, "gameKind", FrameLimits::kWordChars);
  f.gamePhase = Text(body, "gamePhase", FrameLimits::kWordChars);
  f.gameTitle = Text(body, "gameTitle", FrameLimits::kTextChars);
  f.gameHeadline = Text(body, "gameHeadline", FrameLimits::kTextChars);
  f.gameSub = Text(body, "gameSub", FrameLimits::kTextChars);
  // Bounded by records and bytes per record, not by Text, because one character limit on the whole
  // string could cut a record in the middle.
  f.gamePacked = CapGameRecords(JsonString(body, "gamePacked"));
  f.gamePhoto = Text(body, "gamePhoto", FrameLimits::kPathChars);
  f.lookWord = Text(body, "lookWord", FrameLimits::kWordChars);
  f.gameNumber = TruncToInt(JsonNumber(body, "gameNumber", 0));
  f.gamePlayers = TruncToInt(JsonNumber(body, "gamePlayers", 0));
  f.gameRemain = ClockSeconds(JsonNumber(body, "gameRemain", 0));
  f.gameDuration = ClockSeconds(JsonNumber(body, "gameDuration", 20));

  f.quiet = JsonBool(body, "quiet", false);
  // The one switch here whose fallback is true: a reply without the key still shows the QR code.
  f.showQr = JsonBool(body, "showQr", true);
  f.tipEnabled = JsonBool(body, "tipEnabled", false);
  f.showReactCard = JsonBool(body, "showReactCard", false);
  f.showTippersCard = JsonBool(body, "showTippersCard", false);
  return f;
}
