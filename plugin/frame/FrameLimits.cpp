#include "plugin/frame/FrameLimits.h"

namespace {

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length of the first n code points (or of the whole text).
size_t PrefixBytes(const std::string& text, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Continuation(text[i])) continue;
    if (count == n) return i;
    ++count;
  }
  return text.size();
}

// Calls fn(begin, end) for each piece of text between separators, stopping
// when fn answers false.
template <class Fn>
void ForEachPiece(const std::string& text, char separator, Fn fn) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (!fn(start, end)) return;
    start = end + 1;
  }
}

}  // namespace

void CutToChars(std::string& text, size_t maxChars) {
  if (text.size() <= maxChars) return;  // fewer bytes than the bound: fewer characters too
  text.resize(PrefixBytes(text, maxChars));
}

void CutToBytes(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t end = maxBytes;
  // Step back to the start of the sequence the cut would split.
  while (end > 0 && Continuation(text[end])) --end;
  text.resize(end);
}

std::string CapReactions(const std::string& reactions) {
  // Unchanged when within bounds, so an ordinary reply keeps its bytes.
  bool within = true;
  size_t pieces = 0;
  ForEachPiece(reactions, ',', [&](size_t b, size_t e) {
    within = ++pieces <= FrameLimits::kReactions && e - b <= FrameLimits::kReactionChars;
    return within;
  });
  if (within) return reactions;
  std::string out;
  size_t start = 0, kept = 0;
  while (start < reactions.size() && kept < FrameLimits::kReactions) {
    size_t comma = reactions.find(',', start);
    if (comma == std::string::npos) comma = reactions.size();
    std::string entry = reactions.substr(start, comma - start);
    CutToChars(entry, FrameLimits::kReactionChars);
    if (kept++ > 0) out.push_back(',');
    out += entry;
    start = comma + 1;
  }
  return out;
}

std::string CapGameRecords(const std::string& packed) {
  bool within = true;
  size_t lines = 0;
  ForEachPiece(packed, '\n', [&](size_t b, size_t e) {
    within = ++lines <= FrameLimits::kGameRecords && e - b <= FrameLimits::kGameRecordBytes;
    return within;
  });
  if (within) return packed;
  std::string out;
  size_t start = 0, kept = 0;
  while (start < packed.size() && kept < FrameLimits::kGameRecords) {
    size_t end = packed.find('\n', start);
    if (end == std::string::npos) end = packed.size();
    if (end > start && !(end == start + 1 && packed[start] == '\r')) {
      std::string line = packed.substr(start, end - start);
      CutToBytes(line, FrameLimits::kGameRecordBytes);
      out += line;
      out.push_back('\n');
      ++kept;
    }
    start = end + 1;
  }
  if (!out.empty()) out.pop_back();
  return out;
}
