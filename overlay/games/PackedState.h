// Framing and value rules of the packed game state (the `gamePacked` text):
// LF-separated records of TAB-separated fields, field 0 being the tag.
#pragma once

#include "overlay/PackedRecords.h"

#include <string>
#include <string_view>
#include <vector>

// SplitPacked (declared with the composer's record helpers) splits a packed
// text into records: lines end at LF, one CR at the end of a line is dropped,
// empty lines are skipped, and every other line is split at each TAB (empty
// fields, a trailing one included, are kept).
using PackedRecord = std::vector<std::string>;
using PackedRecords = std::vector<PackedRecord>;

// An integer as C atoi reads it: leading blanks, an optional sign and digits up
// to the first other character; anything else reads 0. Values beyond the int
// range saturate instead of overflowing.
int PackedInt(std::string_view field);

// A real number as C atof reads it (leading blanks, sign, digits, fraction,
// exponent); anything else reads 0. Infinities and NaN read 0 as well, so no
// painter ever computes with a non-finite value.
double PackedReal(std::string_view field);

// True only when the field is exactly "1".
inline bool PackedFlag(std::string_view field) { return field == "1"; }

// Reads "#RRGGBB" (either case; characters after the seventh are ignored) into
// red, green and blue from 0 to 1. False, leaving rgb untouched, when the text is
// shorter than seven characters, does not begin with "#" or holds a
// non-hexadecimal character in places 1 to 6.
bool PackedHexRgb(std::string_view text, float rgb[3]);

// The raffle's count line: label, one space and n when show is set, else "".
std::string CountLine(bool show, const std::string& label, int n);
