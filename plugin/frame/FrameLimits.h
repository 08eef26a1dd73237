#pragma once
// What the TV's cards can show, as bounds on the texts and lists of a frame.
// The display reader cuts every reply to these before anything is laid out,
// so a damaged or hostile reply costs the painters no more than a full night.
#include <cstddef>
#include <string>

// Characters are Unicode code points (whole UTF-8 sequences).
struct FrameLimits {
  // Guest names: the wall server keeps 28.
  static constexpr size_t kNameChars = 28;
  // Shout-outs, vote titles, game headlines and lines (the server keeps at
  // most 200 of any of them).
  static constexpr size_t kTextChars = 300;
  // One vote option's label (the server keeps 40).
  static constexpr size_t kLabelChars = 60;
  // Ids, kinds, colours, phases, look words.
  static constexpr size_t kWordChars = 64;
  // Photo paths and the join address.
  static constexpr size_t kPathChars = 512;
  // Chat feed: the server sends the last 12 posts on screen.
  static constexpr size_t kFeedLines = 12;
  // Vote options: a vote has at most four.
  static constexpr size_t kVoteBars = 4;
  // Reaction chips ("emoji:count" entries) of one post.
  static constexpr size_t kReactions = 32;
  static constexpr size_t kReactionChars = 24;
  // Game state records and the length of one record.
  static constexpr size_t kGameRecords = 1000;
  static constexpr size_t kGameRecordBytes = 2048;
};

// Cuts text to at most maxChars code points, never inside a UTF-8 sequence.
// Bytes that are not UTF-8 count one each.
void CutToChars(std::string& text, size_t maxChars);
// Cuts text to at most maxBytes bytes, ending at a whole UTF-8 sequence.
void CutToBytes(std::string& text, size_t maxBytes);

// "emoji:count,..." kept to its first kReactions entries, each entry cut to
// kReactionChars.
std::string CapReactions(const std::string& reactions);
// Packed game records (LF-separated) kept to the first kGameRecords
// non-empty lines, each cut to kGameRecordBytes.
std::string CapGameRecords(const std::string& packed);
