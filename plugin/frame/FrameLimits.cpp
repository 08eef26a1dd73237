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

namespace {

// Keeps the first maxPieces pieces between separators, each cut by cut()
// (empty pieces dropped when skipEmpty); the text comes back unchanged when
// it is within the bounds, so an ordinary reply keeps its bytes.
template <class Cut>
std::string CapPieces(const std::string& text, char separator, size_t maxPieces, size_t maxLen, bool skipEmpty,
                      Cut cut) {
  bool within = true;
  size_t pieces = 0;
  ForEachPiece(text, separator, [&](size_t b, size_t e) {
    within = ++pieces <= maxPieces && e - b <= maxLen;
    return within;
  });
  if (within) return text;
  std::string out;
  size_t kept = 0;
  ForEachPiece(text, separator, [&](size_t b, size_t e) {
    if (skipEmpty && (e == b || (e == b + 1 && text[b] == '\r'))) return true;
    std::string piece = text.substr(b, e - b);
    cut(piece);
    if (kept++ > 0) out.push_back(separator);
    out += piece;
    return kept < maxPieces;
  });
  return out;
}

}  // namespace

std::string CapReactions(const std::string& reactions) {
  return CapPieces(reactions, ',', FrameLimits::kReactions, FrameLimits::kReactionChars, false,
                   [](std::string& entry) { CutToChars(entry, FrameLimits::kReactionChars); });
}

std::string CapGameRecords(const std::string& packed) {
  return CapPieces(packed, '\n', FrameLimits::kGameRecords, FrameLimits::kGameRecordBytes, true,
                   [](std::string& line) { CutToBytes(line, FrameLimits::kGameRecordBytes); });
}
