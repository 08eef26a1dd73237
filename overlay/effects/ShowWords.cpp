/*
 * Turns words into the number of a particle look. LookFromWords tries the look word first, then
 * the message text joined to the sender name; both go through LowerAscii into MatchLookPhrase. The
 * matcher scans the text once per table row and keeps the whole-word hit that starts earliest. It
 * compares bytes exactly, so callers have to lower the text first.
 */
#include "overlay/effects/ShowWords.h"

// Phrases have to be lower case or they never match. If the count in the header outgrew the rows,
// the spare entries would hold a null phrase, from which MatchLookPhrase would then build a
// string_view.
const LookPhrase kLookPhrases[kLookPhraseCount] = {
    {"christmas", 30}, {"congratulations", 5}, {"halloween", 31}, {"celebrate", 4},
    {"fireworks", 25}, {"firework", 25},       {"champagne", 28}, {"balloons", 20},
    {"hometown", 17},  {"new year", 36},       {"newyear", 36},   {"miss you", 12},
    {"congrats", 5},   {"birthday", 1},        {"pumpkin", 31},   {"western", 37},
    {"thunder", 26},   {"dancing", 6},         {"engaged", 8},    {"wedding", 8},
    {"jackpot", 14},   {"amazing", 13},        {"rainbow", 22},   {"glitter", 34},
    {"bubbles", 19},   {"petals", 21},         {"galaxy", 29},    {"cowboy", 37},
    {"spooky", 31},    {"summer", 32},         {"cheers", 4},     {"party", 4},
    {"winner", 5},     {"dance", 6},           {"marry", 8},      {"shots", 15},
    {"anthem", 16},    {"storm", 26},          {"roses", 27},     {"crown", 33},
    {"santa", 30},     {"ghost", 31},          {"happy", 11},     {"smile", 11},
    {"lucky", 14},     {"home", 17},           {"snow", 18},      {"neon", 24},
    {"gold", 23},      {"love", 2},            {"sexy", 3},       {"kiss", 7},
    {"xoxo", 7},       {"fire", 9},            {"wild", 10},      {"wave", 35},
    {"shot", 15},      {"sing", 16},           {"hot", 9},        {"lit", 9},
    {"sad", 12},       {"wow", 13},
};

namespace {

// Digits, punctuation and non-ASCII bytes are not letters here, so they end a word: "party2" still
// holds "party".
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The occurrence of `len` bytes at `at` stands as a whole word.
bool WholeWord(std::string_view text, size_t at, size_t len) {
  if (at > 0 && IsLower(text[at - 1])) return false;
  size_t end = at + len;
  return end >= text.size() || !IsLower(text[end]);
}

// "happy" directly before a holiday phrase belongs to that holiday
// ("happy birthday" is the birthday look, not the happy one).
bool HappyBeforeHoliday(std::string_view text, size_t at) {
  static constexpr std::string_view kHolidays[] = {"christmas", "halloween", "birthday",
                                                   "new year", "newyear"};
  // Steps over the five letters of "happy", then over any run of spaces. Other separators are not
  // skipped, so "happy-birthday" stays with the happy look.
  size_t p = at + 5;
  while (p < text.size() && text[p] == ' ') ++p;
  std::string_view rest = text.substr(p);
  for (std::string_view h : kHolidays) {
    // The holiday has to end as a whole word too: "happy birthdays" is not a holiday here, and
    // "happy" counts.
    if (rest.size() >= h.size() && rest.compare(0, h.size(), h) == 0 &&
        (rest.size() == h.size() || !IsLower(rest[h.size()])))
      return true;
  }
  return false;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int MatchLookPhrase(std::string_view text) {
  // npos is the largest size_t, so the first accepted hit beats it.
  size_t best = std::string_view::npos;
  int result = 0;
  for (const LookPhrase& row : kLookPhrases) {
    std::string_view phrase(row.phrase);
    bool happy = phrase == "happy";
    // A rejected hit moves the search on by one byte: in "snowy snow" the hit at 0 fails and the
    // one at 6 counts.
    for (size_t at = text.find(phrase); at != std::string_view::npos;
         at = text.find(phrase, at + 1)) {
      if (!WholeWord(text, at, phrase.size())) continue;
      if (happy && HappyBeforeHoliday(text, at)) continue;
      if (at < best) {
        best = at;
        result = row.look;
      }
      // Later hits of the same phrase can only lie further right, so the row is done.
      break;
    }
  }
  return result;
}

int LookFromWords(std::string_view lookWord, bool wordFx, std::string_view type,
                  std::string_view text, std::string_view name) {
  // The look word counts even with word effects off; one that matches nothing falls through to the
  // message.
  if (int look = MatchLookPhrase(LowerAscii(lookWord)); look != 0) return look;
  if (!wordFx || type == "tip" || type == "vote" || type == "request" || type == "venue")
    return 0;
  // The space keeps the last word of the text and the first of the name apart. With the text in
  // front, its phrases beat those in the name.
  std::string words(text);
  words += ' ';
  words += name;
  return MatchLookPhrase(LowerAscii(words));
}
