/*
 * Pins down how the JSON readers find a key in a text and what they return for malformed or
 * cut-off input. Four table-driven suites cover strings, numbers, booleans and whole objects; each
 * row pairs a text with the exact result expected. gtest turns each row into its own test, so a
 * new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Json.h"

namespace {

struct StringCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and valid in a
  // gtest name.
  const char* name;
  std::string json;
  const char* key;
  // A std::string because the EscapedZero row expects three bytes with a NUL in the middle, where
  // a C string would end early.
  std::string want;
};
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }


class JsonStringCases : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStringCases, Reads) {
  EXPECT_EQ(JsonString(GetParam().json, GetParam().key), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringCases,
    ::testing::Values(
        StringCase{"Plain", R"({"a":"x"})", "a", "x"},
        StringCase{"BlanksAroundColon", "{\"a\" \t\r\n:\n \"x\"}", "a", "x"},
        // A quoted word that stands as a value is passed over.
        StringCase{"KeyAsValueSkipped", R"({"k":"title","title":"x"})", "title", "x"},
        // The first occurrence in the text wins, whatever its depth.
        StringCase{"FirstAtAnyDepth", R"({"game":{"title":"A"},"title":"B"})", "title", "A"},
        StringCase{"EscapedQuote", R"({"a":"a\"b"})", "a", "a\"b"},
        StringCase{"EscapedQuoteNeverMatchesKey", R"({"t":"x\"a\":1","a":"y"})", "a", "y"},
        StringCase{"SimpleEscapes", R"({"a":"\\\/\n\r\t\b\f\q"})", "a", "\\/\n\r\tbfq"},
        StringCase{"UnicodeEscape", R"({"a":"\u00e9"})", "a", "\xC3\xA9"},
        StringCase{"SurrogatePair", R"({"a":"\uD83D\uDE00"})", "a", "\xF0\x9F\x98\x80"},
        StringCase{"LoneHighSurrogate", R"({"a":"\uD83Dx"})", "a", "x"},
        StringCase{"LoneLowSurrogate", R"({"a":"\uDE00"})", "a", "\xED\xB8\x80"},
        // A simple escape between the halves clears the pending half.
        StringCase{"PairBrokenByEscape", R"({"a":"\uD83D\n\uDE00"})", "a", "\n\xED\xB8\x80"},
        StringCase{"ShortUnicodeAtEnd", R"({"a":"\u12"})", "a", "u12"},
        StringCase{"BadHexDigit", R"({"a":"\uZ123"})", "a", "123"},
        StringCase{"BadHexKeepsPendingHigh", R"({"a":"\uD83D\u12G4\uDE00"})", "a",
                   "4\xF0\x9F\x98\x80"},
        StringCase{"EscapedZero", R"({"a":"x\u0000y"})", "a", std::string("x\0y", 3)},
        StringCase{"TrailingBackslash", "{\"a\":\"x\\", "a", "x\\"},
        StringCase{"UnterminatedRunsToEnd", "{\"a\":\"abc", "a", "abc"},
        StringCase{"RawNumber", R"({"a":12.5,"b":1})", "a", "12.5"},
        StringCase{"RawKeepsBlanks", "{\"a\":42 }", "a", "42 "},
        StringCase{"RawNull", R"({"a":null})", "a", "null"},
        StringCase{"RawObjectCut", R"({"a":{"b":1,"c":2}})", "a", "{\"b\":1"},
        StringCase{"RawArrayCut", R"({"a":[1,2]})", "a", "[1"},
        StringCase{"RawToEnd", "{\"a\":true", "a", "true"},
        StringCase{"Missing", R"({"b":"x"})", "a", ""},
        StringCase{"KeyWithoutValue", "{\"a\":", "a", ""},
        StringCase{"KeyWithoutColon", "{\"a\"", "a", ""},
        StringCase{"CaseSensitive", R"({"A":"x"})", "a", ""},
        StringCase{"EmptyText", "", "a", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* name;
  std::string json;
  double want;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }


class JsonNumberCases : public ::testing::TestWithParam<NumberCase> {};

// The fallback is -7.0, a number that none of the texts contains, so getting it back shows that no
// usable value was read.
TEST_P(JsonNumberCases, Reads) {
  EXPECT_DOUBLE_EQ(JsonNumber(GetParam().json, "n", -7.0), GetParam().want);
}

// Trailing text is dropped, so "7px" gives 7, and 0x10 is read as hexadecimal, 16. 1e999 is beyond
// the range of a double and gives the fallback, not infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonNumberCases,
    ::testing::Values(NumberCase{"Integer", R"({"n":42})", 42.0},
                      NumberCase{"BlankBeforeBrace", "{\"n\":42 }", 42.0},
                      NumberCase{"Exponent", R"({"n":-1.5e3})", -1500.0},
                      NumberCase{"QuotedNumber", R"({"n":"3.25"})", 3.25},
                      NumberCase{"TrailingText", R"({"n":"7px"})", 7.0},
                      NumberCase{"Hex", R"({"n":0x10})", 16.0},
                      NumberCase{"Absent", R"({"m":1})", -7.0},
                      NumberCase{"Null", R"({"n":null})", -7.0},
                      NumberCase{"TooLarge", R"({"n":1e999})", -7.0},
                      NumberCase{"EmptyString", R"({"n":""})", -7.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoolCase {
  const char* name;
  std::string json;
  // The opposite of want in the rows where b has a non-empty value, so a reader that merely
  // returned the fallback would fail them.
  bool fallback;
  bool want;
};
void PrintTo(const BoolCase& c, std::ostream* os) { *os << c.name; }


class JsonBoolCases : public ::testing::TestWithParam<BoolCase> {};

TEST_P(JsonBoolCases, Reads) {
  EXPECT_EQ(JsonBool(GetParam().json, "b", GetParam().fallback), GetParam().want);
}

// The blank before the brace in {"b":true } counts as part of the value, which then reads as
// false. Other unrecognised values, such as yes and null, are false too; the fallback is kept for
// an absent key or an empty value.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonBoolCases,
    ::testing::Values(BoolCase{"True", R"({"b":true})", false, true},
                      BoolCase{"One", R"({"b":1})", false, true},
                      BoolCase{"QuotedTrue", R"({"b":"true"})", false, true},
                      BoolCase{"TrueWithBlank", "{\"b\":true }", true, false},
                      BoolCase{"False", R"({"b":false})", true, false},
                      BoolCase{"Yes", R"({"b":"yes"})", true, false},
                      BoolCase{"Null", R"({"b":null})", true, false},
                      BoolCase{"AbsentFallsBack", R"({"c":true})", true, true},
                      BoolCase{"EmptyFallsBack", R"({"b":""})", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ObjectCase {
  const char* name;
  std::string json;
  std::string want;
};
void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.name; }


class JsonObjectCases : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(JsonObjectCases, Cuts) { EXPECT_EQ(JsonObject(GetParam().json, "settings"), GetParam().want); }

// An object counts only once its braces balance. In TruncatedPassedOver two open and one closes,
// so the text ends at depth 1 and the result is empty. In UnclosedThenInner the outer object has
// three opens and two closes, but the inner {"a":1} is complete and is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonObjectCases,
    ::testing::Values(
        ObjectCase{"Simple", R"({"settings":{"a":1},"b":2})", R"({"a":1})"},
        ObjectCase{"Nested", R"({"settings":{"a":{"b":{}}},"c":1})", R"({"a":{"b":{}}})"},
        // The first occurrence is not an object and is passed over; a brace
        // inside a string does not close the object.
        ObjectCase{"NullThenLaterObject",
                   R"({"settings":null,"x":{"settings":{"s":"a}b\"}","n":1}}})",
                   R"({"s":"a}b\"}","n":1})"},
        ObjectCase{"KeyAsValueSkipped", R"({"k":"settings","settings":{"a":1}})", R"({"a":1})"},
        ObjectCase{"TruncatedPassedOver", R"({"settings":{"a":{"b":1})", ""},
        ObjectCase{"BraceInString", R"({"settings":{"a":"}"},"x":1})", R"({"a":"}"})"},
        // An object left open to the end is passed over; the next
        // occurrence (inside it) still counts.
        ObjectCase{"UnclosedThenInner", R"({"settings":{"x":{"settings":{"a":1}})", R"({"a":1})"},
        ObjectCase{"ArrayIsNotObject", R"({"settings":[{"a":1}]})", ""},
        ObjectCase{"Missing", R"({"other":{}})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
