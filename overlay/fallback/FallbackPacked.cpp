// Splitting of packed game records, used until the game screens bring theirs.
#include "overlay/PackedRecords.h"

// Each non-empty line becomes a record and each tab a field boundary, so "a\tb\n\nc" gives {a, b}
// and {c}. Adjacent tabs keep an empty field, which holds the later fields at their index.
__attribute__((weak)) std::vector<std::vector<std::string>> SplitPacked(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The carriage return goes before the empty test, so a blank CRLF line adds no record.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      std::vector<std::string> fields;
      size_t f = 0;
      for (;;) {
        size_t tab = line.find('\t', f);
        if (tab == std::string::npos) {
          fields.push_back(line.substr(f));
          break;
        }
        fields.push_back(line.substr(f, tab - f));
        f = tab + 1;
      }
      out.push_back(std::move(fields));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}
