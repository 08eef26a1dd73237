/*
 * Checks PlatformWide and PlatformUtf8 against tables of exact results, then against each other on
 * a mixed text. The decoding table is mostly about malformed input, which must yield characters
 * rather than an error; the encoding table sits on the edges where the byte count changes. The
 * expected values need a wchar_t wide enough for 0x1F600 in one element.
 */
#include <gtest/gtest.h>

#include "platform/TextConvert.h"

namespace {

struct WideCase {
  const char* name;
  std::string utf8;
  std::wstring wide;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes.
void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }


class WideFromUtf8 : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideFromUtf8, DecodesByteForByte) {
  EXPECT_EQ(PlatformWide(GetParam().utf8), GetParam().wide);
}

// UncheckedContinuation works out as (0x03 << 6) | (0x41 & 0x3F) = 0xC1. Literals such as "\xC3"
// "A" are split because the hex escape would otherwise take in the A.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideFromUtf8,
    ::testing::Values(
        WideCase{"Ascii", "ab", L"ab"},
        WideCase{"TwoBytes", "\xC3\xA9", std::wstring(1, 0xE9)},
        WideCase{"LoneLeadAtEnd", "x\xE9", std::wstring{L'x', wchar_t(0xE9)}},
        // A three-byte lead with only one byte after it: the lead stands for
        // itself and the next byte is read on its own.
        WideCase{"ShortThreeByteLead", "\xE2\x82", std::wstring{wchar_t(0xE2), wchar_t(0x82)}},
        WideCase{"ShortLeadThenAscii", "\xE2" "A", std::wstring{wchar_t(0xE2), L'A'}},
        WideCase{"FourBytes", "\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600))},
        WideCase{"StrayContinuation", "\x80" "a", std::wstring{wchar_t(0x80), L'a'}},
        WideCase{"InvalidLeadF8", "\xF8\xFF", std::wstring{wchar_t(0xF8), wchar_t(0xFF)}},
        // Continuation bits are not checked: C3 41 is taken as a pair.
        WideCase{"UncheckedContinuation", "\xC3" "A", std::wstring(1, wchar_t(0xC1))},
        WideCase{"EmbeddedZero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
  const char* name;
  uint32_t codePoint;
  std::string utf8;
};
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }


class Utf8FromWide : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8FromWide, EncodesBoundaries) {
  EXPECT_EQ(PlatformUtf8(std::wstring(1, static_cast<wchar_t>(GetParam().codePoint))),
            GetParam().utf8);
}

// 0x7FF is the last two-byte value: 0x1F goes into DF and 0x3F into BF. A lone surrogate is
// encoded like other three-byte values, not refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8FromWide,
    ::testing::Values(Utf8Case{"Max1", 0x7F, "\x7F"}, Utf8Case{"Max2", 0x7FF, "\xDF\xBF"},
                      Utf8Case{"Min3", 0x800, "\xE0\xA0\x80"},
                      Utf8Case{"Max3", 0xFFFF, "\xEF\xBF\xBF"},
                      Utf8Case{"Min4", 0x10000, "\xF0\x90\x80\x80"},
                      Utf8Case{"Surrogate", 0xD800, "\xED\xA0\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConvert, RoundTripsEveryValidCodePointClass) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80!";
  const std::wstring wide = PlatformWide(text);
  // Nine characters from 15 bytes: the accented letter, the euro sign and the emoji count once
  // each.
  EXPECT_EQ(wide.size(), 9u);
  EXPECT_EQ(PlatformUtf8(wide), text);
}

}  // namespace
