/*
 * Converts text between UTF-8 bytes and wide characters, one code point per element, without ever
 * reporting an error. PlatformWide chooses the sequence length from the lead byte, and
 * PlatformUtf8 chooses it from the size of the value.
 */
#include "platform/TextConvert.h"

#include <cstdint>

std::wstring PlatformWide(const std::string& utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
  while (i < n) {
    const unsigned char b = at(i);
    // A sequence is decoded only when enough bytes remain, so no read passes the end. A lone C3 at
    // the end falls to the last branch and becomes U+00C3.
    const size_t left = n - i - 1;  // bytes after the lead byte
    if (b < 0x80) {
      out += static_cast<wchar_t>(b);
      i += 1;
    } else if (b >= 0xC0 && b <= 0xDF && left >= 1) {
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      out += static_cast<wchar_t>(((b & 0x1Fu) << 6) | (at(i + 1) & 0x3Fu));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && left >= 2) {
      out += static_cast<wchar_t>(((b & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) |
                                  (at(i + 2) & 0x3Fu));
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF7 && left >= 3) {
      out += static_cast<wchar_t>(((b & 0x07u) << 18) | ((at(i + 1) & 0x3Fu) << 12) |
                                  ((at(i + 2) & 0x3Fu) << 6) | (at(i + 3) & 0x3Fu));
      i += 4;
    } else {
      out += static_cast<wchar_t>(b);
      i += 1;
    }
  }
  return out;
}

std::string PlatformUtf8(const std::wstring& wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t wc : wide) {
    const uint32_t v = static_cast<uint32_t>(wc);
    if (v < 0x80) {
      out += static_cast<char>(v);
    } else if (v <= 0x7FF) {
      out += static_cast<char>(0xC0 | (v >> 6));
      out += static_cast<char>(0x80 | (v & 0x3F));
    } else if (v <= 0xFFFF) {
      // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
      out += static_cast<char>(0xE0 | (v >> 12));
      out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
      // The mask keeps the lead to one byte for values too large for four-byte UTF-8.
      out += static_cast<char>((0xF0 | (v >> 18)) & 0xFF);
      out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (v & 0x3F));
    }
  }
  return out;
}
