/*
 * Reads single values out of JSON text by scanning for a quoted key, without building a tree or
 * validating the document. The string reader finds the key, cuts out the value and decodes
 * escapes; the number and boolean readers interpret the text it returns. The object reader uses
 * the same key search but matches braces to return a whole object. That result can be passed back
 * in as text to confine a later lookup to that object.
 */
#include "platform/Json.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t SkipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Finds the next occurrence of "key" followed by a colon, starting at *from.
// Returns the index of the first value byte (text.size() when the text ends
// after the colon) and moves *from past this occurrence; npos when none.
size_t FindKeyValue(const std::string& text, const std::string& needle, size_t* from) {
  while (true) {
    size_t hit = text.find(needle, *from);
    if (hit == std::string::npos) return std::string::npos;
    size_t after = hit + needle.size();
    *from = after;
    size_t at = SkipBlanks(text, after);
    // A hit without a colon is a value, not a key: in {"x":"name","name":"Hall"} the first "name"
    // is followed by a comma, so the search goes on to the second.
    if (at < text.size() && text[at] == ':') return SkipBlanks(text, at + 1);
  }
}

// The quotes are part of the search text, so looking for "name" does not match inside "myname".
std::string Needle(const char* key) {
  std::string n;
  size_t len = key ? std::strlen(key) : 0;
  n.reserve(len + 2);
  n += '"';
  if (key) n.append(key, len);
  n += '"';
  return n;
}

// Encodes one code point in one to four bytes, six bits in each trailing byte. 0xE9 gives C3 A9:
// 0xE9 >> 6 is 3, and the low six bits are 0x29.
void AppendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((cp >> 18) & 0xFF));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  unsigned long high = 0;  // pending high surrogate, 0 when none
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    char c = s[i];
    if (c != '\\' || i + 1 >= n) {
      out += c;
      ++i;
      continue;
    }
    char e = s[i + 1];
    // The check above ensures i + 2 <= n, so this subtraction cannot wrap. With fewer than four
    // characters left the escape falls to the switch, which keeps just the letter u.
    if (e == 'u' && n - (i + 2) >= 4) {
      unsigned long v = 0;
      size_t bad = std::string::npos;
      for (size_t k = 0; k < 4; ++k) {
        int d = HexDigit(s[i + 2 + k]);
        if (d < 0) {
          bad = i + 2 + k;
          break;
        }
        v = (v << 4) | static_cast<unsigned long>(d);
      }
      if (bad != std::string::npos) {
        // Drop the escape up to and including the bad byte; keep the
        // pending surrogate.
        i = bad + 1;
        continue;
      }
      i += 6;
      if (v >= 0xD800 && v <= 0xDBFF) {
        // Held back until the low half arrives, since neither half is a character alone.
        high = v;
        continue;
      }
      if (v >= 0xDC00 && v <= 0xDFFF && high != 0) {
        // Each half carries ten bits. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
      } else {
        AppendUtf8(out, v);
      }
      high = 0;
      continue;
    }
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: out += e; break;  // quote, backslash, slash and any other byte
    }
    high = 0;
    i += 2;
  }
  return out;
}

}  // namespace

std::string JsonString(const std::string& text, const char* key) {
  const std::string needle = Needle(key);
  size_t from = 0;
  size_t at = FindKeyValue(text, needle, &from);
  // Covers both a missing key and a text that ends right after the colon; callers cannot tell
  // either from an empty string value.
  if (at == std::string::npos || at >= text.size()) return std::string();
  if (text[at] == '"') {
    size_t start = at + 1;
    size_t i = start;
    while (i < text.size()) {
      if (text[i] == '\\') {
        // Steps over the escaped character too, so \" does not end the string. The end has to be
        // found before decoding, because afterwards an escaped quote would look like a closing
        // one.
        i += 2;
        continue;
      }
      if (text[i] == '"') break;
      ++i;
    }
    if (i > text.size()) i = text.size();  // a trailing lone backslash
    return Unescape(text.substr(start, i - start));
  }
  // Meant for plain values: an array such as [1,2] comes back as "[1", and an object is cut at its
  // first comma or brace.
  size_t end = text.find_first_of(",]}", at);
  if (end == std::string::npos) end = text.size();
  return text.substr(at, end - at);
}

double JsonNumber(const std::string& text, const char* key, double fallback) {
  // Quotes are already gone here, so "12.5" and 12.5 read alike.
  const std::string v = JsonString(text, key);
  if (v.empty()) return fallback;
  const char* begin = v.c_str();
  char* end = nullptr;
  // Numbers on the wire always use a point, whatever the host's locale.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // strtod sets errno only on failure, so a stale ERANGE from earlier code would otherwise reject
  // a good number.
  errno = 0;
  double d = cLocale ? strtod_l(begin, &end, cLocale) : std::strtod(begin, &end);
  // end == begin means no digits were read, as for null. Text after a number is ignored, so "12px"
  // gives 12, while 1e999 is out of range and gives the fallback.
  if (end == begin || errno == ERANGE) return fallback;
  return d;
}

bool JsonBool(const std::string& text, const char* key, bool fallback) {
  const std::string v = JsonString(text, key);
  if (v.empty()) return fallback;
  // The fallback covers only empty text; other values, null among them, give false.
  return v == "true" || v == "1";
}

std::string JsonObject(const std::string& text, const char* key) {
  const std::string needle = Needle(key);
  size_t from = 0;
  while (true) {
    size_t at = FindKeyValue(text, needle, &from);
    if (at == std::string::npos) return std::string();
    // Unlike JsonString, this passes over a key whose value is not an object: for "cfg",
    // {"cfg":1,"in":{"cfg":{"a":2}}} gives {"a":2}. The search position has already moved on, so
    // the loop ends.
    if (at >= text.size() || text[at] != '{') continue;
    int depth = 0;
    bool inString = false;
    bool escape = false;
    for (size_t i = at; i < text.size(); ++i) {
      char c = text[i];
      if (inString) {
        if (escape) {
          escape = false;
        } else if (c == '\\') {
          escape = true;
        } else if (c == '"') {
          inString = false;
        }
        // Braces inside strings must not count, or {"a":"}"} would end at the quoted one.
        continue;
      }
      if (c == '"') {
        inString = true;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        // The scan starts on the opening brace, so depth first returns to 0 at its partner. If the
        // text ends before that, the outer loop tries the next occurrence of the key.
        if (--depth == 0) return text.substr(at, i - at + 1);
      }
    }
  }
}
