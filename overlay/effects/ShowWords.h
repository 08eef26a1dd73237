// Show looks chosen from words: the keyword table and its matcher.
//
// A look is one of 37 particle shows (ids 1 to 37, 0 for none). The booth's
// look word and, when word effects are on, the featured message's text and
// sender name pick it through the keyword table.
#pragma once

#include <string>
#include <string_view>

struct OverlayFrame;

inline constexpr int kLookCount = 37;

struct LookPhrase {
  const char* phrase;  // lower case, one or two words (one space between)
  int look;            // look id 1 to 37
};

inline constexpr int kLookPhraseCount = 62;
// Scanned in this order: between phrases found at the same place the earlier
// row wins.
extern const LookPhrase kLookPhrases[kLookPhraseCount];

// Lower-cases the ASCII letters A to Z only; every other byte stays.
std::string LowerAscii(std::string_view text);

// The look id of the keyword phrase found earliest in an already lower-cased
// text (whole words only), or 0.
int MatchLookPhrase(std::string_view lowered);

// The look chosen from the frame's words: the look word first, then, with
// word effects on and a featured message that is not a tip, vote, request or
// venue call-out, its text and sender name. 0 for none.
int LookFromWords(std::string_view lookWord, bool wordFx, std::string_view type,
                  std::string_view text, std::string_view name);

// LookFromWords on the frame's `lookWord`, `wordFx`, `type`, `text`, `name`.
int WordAnim(const OverlayFrame& frame);
