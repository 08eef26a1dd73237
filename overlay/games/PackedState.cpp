/*
 * Cuts the packed game text into records and fields, and turns single fields into integers, reals
 * and colours. Both number readers start with the same skipping of blanks and sign, and answer
 * unusable text with 0 instead of an error; only the colour reader reports failure.
 */
#include "overlay/games/PackedState.h"

#include <charconv>
#include <climits>
#include <cmath>

PackedRecords SplitPacked(const std::string& text) {
  PackedRecords out;
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = n;
    // stop leaves out the CR while pos still moves on from end, so a line holding just a CR yields
    // no record.
    size_t stop = end;
    if (stop > pos && text[stop - 1] == '\r') --stop;
    if (stop > pos) {
      PackedRecord rec;
      size_t f = pos;
      for (;;) {
        size_t tab = text.find('\t', f);
        // A tab at or past stop belongs to a later line. With "a\t" the second field starts at
        // stop and is kept as empty.
        if (tab == std::string::npos || tab >= stop) {
          rec.emplace_back(text, f, stop - f);
          break;
        }
        rec.emplace_back(text, f, tab - f);
        f = tab + 1;
      }
      out.push_back(std::move(rec));
    }
    pos = end + 1;
  }
  return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where a number's digits begin: past the leading blanks and one optional
// sign (neg tells which).
size_t NumberStart(std::string_view s, bool& neg) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  return i;
}

}  // namespace

int PackedInt(std::string_view s) {
  bool neg = false;
  size_t i = NumberStart(s, neg);
  long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    // Capping after each digit keeps long inputs from overflowing v. The cap is one above INT_MAX
    // so that -2147483648 still comes out exactly.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    ++i;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

double PackedReal(std::string_view s) {
  bool neg = false;
  const size_t i = NumberStart(s, neg);
  // from_chars takes no sign of its own and ignores the locale, unlike strtod.
  if (i >= s.size() || !((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) return 0.0;
  double v = 0.0;
  auto res = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // A value too large for a double; too small ones read as 0.
    return 0.0;
  }
  if (res.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return neg ? -v : v;
}

bool PackedHexRgb(std::string_view t, float rgb[3]) {
  if (t.size() < 7 || t[0] != '#') return false;
  int v[6];
  for (int k = 0; k < 6; ++k) {
    char c = t[1 + k];
    if (c >= '0' && c <= '9')
      v[k] = c - '0';
    else if (c >= 'a' && c <= 'f')
      v[k] = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v[k] = c - 'A' + 10;
    else
      return false;
  }
  // Written only after all six digits have passed: "#FF8000" gives 1, 128/255 and 0.
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<float>(v[2 * k] * 16 + v[2 * k + 1]) / 255.0f;
  return true;
}

std::string CountLine(bool show, const std::string& label, int n) {
  if (!show) return {};
  return label + " " + std::to_string(n);
}
