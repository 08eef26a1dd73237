// The records of a packed game state text, as the composer reads them.
#pragma once

#include <string>
#include <vector>

// LF-separated lines (one CR at a line's end dropped, empty lines skipped),
// each split at every TAB; empty fields are kept.
std::vector<std::vector<std::string>> SplitPacked(const std::string& text);
// The decimal number at the start of a field (leading blanks allowed,
// anything after it ignored); 0 when the field does not begin with one.
double PackedNumber(const std::string& field);
