/*
 * Checks the lowest layer of the packed game text: cutting it into records and fields, and reading
 * numbers and colours from single fields. Malformed input has to give a fixed result here, because
 * the pass readers build on these functions.
 */
#include "overlay/games/PackedState.h"

#include <gtest/gtest.h>

namespace {

// One input with the records expected from it; name is printed when the case fails.
struct SplitCase {
    const char* name;
    std::string text;
    PackedRecords want;
};

TEST(SplitPacked, FramesRecordsAsTheWallSendsThem)
{
    const SplitCase cases[] = {
        {"empty", "", {}},
        {"only blank lines and CR LF", "\r\n\n\r\n", {}},
        {"last line without LF", "BALLS\t75", {{"BALLS", "75"}}},
        {"CR LF line ends", "HOST\r\nBALLS\t30\r\n", {{"HOST"}, {"BALLS", "30"}}},
        {"only one CR dropped", "A\tb\r\r\n", {{"A", "b\r"}}},
        {"CR inside a field stays", "A\tx\ry\n", {{"A", "x\ry"}}},
        {"trailing TAB keeps an empty field", "WIN\tAnn\t\n", {{"WIN", "Ann", ""}}},
        {"empty fields in the middle", "OPT\t\t\t#fff\n", {{"OPT", "", "", "#fff"}}},
        {"empty lines between records", "A\n\n\nB\n", {{"A"}, {"B"}}},
        {"a lone TAB is two empty fields", "\t\n", {{"", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitPacked(c.text), c.want) << c.name;
}

TEST(PackedNumbers, ReadLikeTheCLibraryWithoutItsTraps)
{
    // Reading stops at the first character that does not fit, so 1e3 is 1 as an integer but 1000
    // as a real. Integers stop at the limits of int, and reals that are not finite become 0. The
    // lowest int is written as a subtraction because 2147483648 itself does not fit an int.
    struct {
        const char* text;
        int i;
        double d;
    } cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"  42", 42, 42},
        {"12abc", 12, 12},
        {"-7", -7, -7},
        {"+3", 3, 3},
        {"3.75x", 3, 3.75},
        {".5", 0, 0.5},
        {"1e3", 1, 1000},
        {"99999999999999", 2147483647, 99999999999999.0},
        {"-99999999999999", -2147483647 - 1, -99999999999999.0},
        {"nan", 0, 0},
        {"inf", 0, 0},
        {"1e400", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackedInt(c.text), c.i) << c.text;
        EXPECT_DOUBLE_EQ(PackedReal(c.text), c.d) << c.text;
    }
}

TEST(PackedHexRgb, AcceptsBothCasesAndRefusesMalformedColours)
{
    float a[3] = {}, b[3] = {}, c[3] = {};
    ASSERT_TRUE(PackedHexRgb("#FF7A18", a));
    ASSERT_TRUE(PackedHexRgb("#ff7a18", b));
    // Only the first seven characters count; text after them is ignored.
    ASSERT_TRUE(PackedHexRgb("#ff7a18 and more", c));
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(a[k], b[k]);
        EXPECT_FLOAT_EQ(a[k], c[k]);
    }
    EXPECT_FLOAT_EQ(a[0], 1.0f);
    EXPECT_FLOAT_EQ(a[1], 122 / 255.0f);
    EXPECT_FLOAT_EQ(a[2], 24 / 255.0f);
    float keep[3] = {0.5f, 0.5f, 0.5f};
    // In #FF7G18 the red part is valid, so writing channels as they are read would leave 1.0 in
    // keep[0]; the output must stay untouched until the whole colour is accepted.
    for (const char* bad : {"FF7A18", "#FF7A1", "#FF7G18", "", "#"}) {
        EXPECT_FALSE(PackedHexRgb(bad, keep)) << bad;
        EXPECT_FLOAT_EQ(keep[0], 0.5f) << bad;
    }
}

TEST(CountLine, ShowsLabelAndCountOnlyWhenAsked)
{
    EXPECT_EQ(CountLine(false, "TICKETS CALLED", 12), "");
    EXPECT_EQ(CountLine(true, "TICKETS CALLED", 12), "TICKETS CALLED 12");
}

}  // namespace
