#pragma once
// Lenient conversion between UTF-8 bytes and wide text (one code point per
// element). Malformed input never fails: stray bytes map to themselves.
#include <string>

std::wstring PlatformWide(const std::string& utf8);
std::string PlatformUtf8(const std::wstring& wide);
