/*
 * Paints the touch game and the box game from packed records and checks the result in three ways:
 * the texts the probe recorded, pixels of the picture, and the slide and clock state kept in impl.
 * Set supplies kind, phase and records, Paint draws them, and the checks read the latest paint.
 * Slide state carries over from one paint to the next, so the slide tests depend on the order of
 * their calls and move the fixture's now by hand.
 */
#include "CardFixture.h"

#include "overlay/games/TouchSlide.h"

#include <algorithm>

namespace {

using TouchCard = CardFixture;
using BoxCard = CardFixture;

// No packed text is given, so all that shows here comes from the card's own defaults.
TEST_F(TouchCard, DefaultsPaintTheSnakeBoardWithFiveTiles)
{
    Set("touch", "play");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("Score 0"));
    for (const char* glyph : {"\xE2\x96\xB2", "\xE2\x97\x80", "\xE2\x97\x8F", "\xE2\x96\xB6", "\xE2\x96\xBC"})
        EXPECT_TRUE(Shows(glyph)) << glyph;
    // Searching backwards from position 0 can only match at the very start, so this says that the
    // key begins with a bar.
    EXPECT_EQ(impl.TouchSlide.key.rfind("|", 0), 0u);
    // The food stands in cell 0,0: its red lies in the board's top left corner.
    const GameTextCall* score = probe.Find("Score 0");
    // The search area is taken from the score's box, so it moves along with the layout. Both loops
    // end at the first pixel within 6 of the food's red.
    const float bx = score->box.x + 8, by = score->box.y + 26;
    bool food = false;
    for (int y = static_cast<int>(by); y < by + 60 && !food; ++y)
        for (int x = static_cast<int>(bx); x < bx + 60 && !food; ++x)
            food = Near(At(x, y), 244, 63, 94, 6);
    EXPECT_TRUE(food);
}

TEST_F(TouchCard, VoteTilesBarsCountsAndModes)
{
    Set("touch", "play", "TMODE\tbreak\t1\t12\nTVOTES\t9\t3\t0\t3\t0\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("Score 12"));
    EXPECT_FALSE(Shows("\xE2\x96\xB2"));  // up is not a breakout tile
    const GameTextCall* left = probe.Find("\xE2\x97\x80");
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(Shows("3"));
    // Three of nine up votes: a third of the tile is gold from its foot.
    EXPECT_TRUE(Near(At(left->box.x + left->box.w / 2, left->box.y + left->box.h - 3), 160, 132, 34, 45));
    // Sampled above the fill: on a tile 90 px high the gold covers the lowest 30, while this point
    // lies 36 from the top and so 54 above the foot.
    EXPECT_FALSE(Near(At(left->box.x + left->box.w / 2, left->box.y + 0.4f * left->box.h), 160, 132, 34, 45));
    Set("touch", "play", "TMODE\tdodge\n");
    Paint();
    EXPECT_TRUE(Shows("\xE2\x96\xB2"));
    EXPECT_FALSE(Shows("\xE2\x97\x80"));
}

// The mode names sent and the titles shown differ: "dodge" is announced as Pong and "catch" as
// Breakout.
TEST_F(TouchCard, ScoreOverlayAndIntro)
{
    Set("touch", "score", "TMODE\tbreak\t1\t40\t\t\t0\nTBREAK\t12\t4\t3\t6\t5\t1\n");
    Paint();
    EXPECT_TRUE(Shows("Wall down"));
    Set("touch", "play", "TMODE\tsnake\t0\t7\t\t\t1\n");
    Paint();
    EXPECT_TRUE(Shows("Last round"));
    Set("touch", "score");
    Paint();
    EXPECT_TRUE(Shows("Next round"));
    Set("touch", "intro", "HOST\nTMODE\tdodge\n");
    Paint();
    EXPECT_TRUE(Shows("Pong is about to start"));
    Set("touch", "intro", "TMODE\tcatch\n");
    // A started second counts as a whole one: 0.2 is shown as 1, not 0.
    f.gameRemain = 0.2f;
    Paint();
    EXPECT_TRUE(Shows("Breakout starts in 1 seconds"));
    EXPECT_TRUE(Shows("Open live chat with the QR code to play this community game"));
}

// A slide covers at most one cell. The head goes from column 11 to 0 over the edge, a difference
// of 11 that is cut to 1, so it slides from 1 to 0 and not back across the whole board. The second
// cell, 10 to 11, moves as usual.
TEST_F(TouchCard, SnakeSlidesOneCellAcrossTheWrap)
{
    Set("touch", "play", "TMODE\tsnake\nTGRID\t12\nTBODY\t11,5;10,5\nTSTEP\t1\t400\n");
    Paint();
    // Longer than the 400 ms step, so nothing is still moving when the next one arrives.
    now += 1000;
    Set("touch", "play", "TMODE\tsnake\nTGRID\t12\nTBODY\t0,5;11,5\nTSTEP\t2\t400\n");
    Paint();
    const TouchSlideState& s = impl.TouchSlide;
    ASSERT_EQ(s.fromCells.size(), 2u);
    EXPECT_FLOAT_EQ(s.fromCells[0].first, 1);   // the head slides over its last cell only
    EXPECT_FLOAT_EQ(s.toCells[0].first, 0);
    EXPECT_FLOAT_EQ(s.fromCells[1].first, 10);
    EXPECT_DOUBLE_EQ(s.duration, 400);
    now += 200;
    // The body grows from two cells to three, so the start equals the new head column, 1. The step
    // time of 1 ms is not used as it stands: the duration comes out as 500.
    Set("touch", "play", "TMODE\tsnake\nTGRID\t12\nTBODY\t1,5;0,5;11,5\nTSTEP\t3\t1\n");
    Paint();
    EXPECT_FLOAT_EQ(s.fromCells[0].first, 1);   // grown: no slide for this step
    EXPECT_DOUBLE_EQ(s.duration, 500);
    Set("touch", "play", "TMODE\tpong\nTPONG\t12\t4\t3\t4\t6\t5\n");
    Paint();
    EXPECT_DOUBLE_EQ(s.start, 0);               // another mode: taken without a slide
}

TEST_F(TouchCard, HalfwayThroughASlide)
{
    Set("touch", "play", "TMODE\tpong\nTPONG\t12\t2\t3\t4\t6\t5\nTSTEP\t1\t400\n");
    Paint();
    Set("touch", "play", "TMODE\tpong\nTPONG\t12\t3\t3\t4\t6\t5\nTSTEP\t2\t400\n");
    Paint();
    EXPECT_FLOAT_EQ(impl.TouchSlide.leftFrom, 2);
    EXPECT_FLOAT_EQ(impl.TouchSlide.leftTo, 3);
    // Half of the 400 ms slide from 2 to 3 has passed, so the paddle stands at 2.5.
    now += 200;
    // A new step counter alone restarts the slide from where the paddle stands.
    Set("touch", "play", "TMODE\tpong\nTPONG\t12\t3\t3\t4\t6\t5\nTSTEP\t3\t400\n");
    Paint();
    EXPECT_FLOAT_EQ(impl.TouchSlide.leftFrom, 2.5f);
    EXPECT_DOUBLE_EQ(impl.TouchSlide.start, now);
    // Half of the slide from 2.5 to 3 leaves the paddle at 2.75. The new target 5 is 2.25 away,
    // more than one cell, so the slide starts at 5 - 1 = 4.
    now += 200;
    // Two cells further than where it stands: it slides over the last cell only.
    Set("touch", "play", "TMODE\tpong\nTPONG\t12\t5\t3\t4\t6\t5\nTSTEP\t4\t400\n");
    Paint();
    EXPECT_FLOAT_EQ(impl.TouchSlide.leftFrom, 4.0f);
}

// One game seen at now: the first prize was struck 3.5 s ago and the second 1 s ago, while the
// last two are still in play. Box 1 was opened 2 s ago, box 2 is the player's own, and 3 and 4 are
// closed. Only the phase changes between callers.
std::string Boxes(double now, const std::string& phase)
{
    return "BOXPHASE\t" + phase + "\nPLAYER\tSam\n"
           "PRIZE\t\xC2\xA3" "1\t" + std::to_string(now - 3500) + "\n"
           "PRIZE\t\xC2\xA3" "5\t" + std::to_string(now - 1000) + "\n"
           "PRIZE\t\xC2\xA3" "500\nPRIZE\tCar\n"
           "BOX\t1\t1\t0\t\xC2\xA3" "1\t" + std::to_string(now - 2000) + "\n"
           "BOX\t2\t0\t1\t\n"
           "BOX\t3\t0\t0\t\nBOX\t4\t0\t0\t\n";
}

TEST_F(BoxCard, HeaderBoardAndAFlyingPrize)
{
    Set("boxes", "play", Boxes(now, "play") + "CLOCK\t" + std::to_string(now + 5000) + "\t10000\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("OPEN THE BOX"));
    EXPECT_TRUE(Shows("Sam"));
    EXPECT_TRUE(Shows("Pick a box"));
    // The flying card carries the same words as the struck row, so finding the text proves nothing
    // by itself. Size tells them apart: below 30 it would be the row on the board.
    EXPECT_FALSE(Shows("\xC2\xA3" "1") && probe.Find("\xC2\xA3" "1")->size < 30);  // struck long ago: gone
    EXPECT_TRUE(Shows("\xC2\xA3" "5"));
    EXPECT_TRUE(Shows("\xC2\xA3" "500"));
    EXPECT_TRUE(Shows("YOURS"));
    EXPECT_TRUE(Shows("3"));
    // The box opened 2 s ago sends its prize card up, large.
    const GameTextCall* fly = probe.Find("\xC2\xA3" "1");
    ASSERT_NE(fly, nullptr);
    EXPECT_GE(fly->size, 30);
    EXPECT_TRUE(impl.clockShown);
    EXPECT_FALSE(impl.clockHold);
    EXPECT_DOUBLE_EQ(impl.clockTotalMs, 10000);
    EXPECT_EQ(impl.boxPhase, "play");
    // The phase was first seen in this paint, so its start is the current time.
    EXPECT_DOUBLE_EQ(impl.boxPhaseAtMs, now);
}

// The player's decisions run against a clock, and the room sees it run.
TEST_F(BoxCard, EveryTimedDecisionShowsItsClock)
{
    for (const char* step : {"play", "offer", "swap"}) {
        Set("boxes", "play", Boxes(now, step) + "CLOCK\t" + std::to_string(now + 5000) + "\t15000\n");
        Paint();
        EXPECT_TRUE(impl.clockShown) << step;
        EXPECT_DOUBLE_EQ(impl.clockTotalMs, 15000) << step;
    }
}

TEST_F(BoxCard, DealPanelAndPausedStatus)
{
    Set("boxes", "play", Boxes(now, "offer") + "CLOCK\t" + std::to_string(now + 5000) + "\t10000\n");
    Paint();
    EXPECT_TRUE(Shows("THE OFFER"));
    EXPECT_TRUE(Shows("-"));
    EXPECT_TRUE(Shows("Accept or reject"));
    // The clock's height is kept as a fraction of the card, 720 px high here. With 4 px added it
    // must lie between 12 and 18; the 0.01 allows for float rounding.
    const float barH = impl.clockRect[3] * 720 + 4;
    EXPECT_GE(barH, 12 - 0.01f);
    EXPECT_LE(barH, 18 + 0.01f);
    // No CLOCK record is sent this time, so the clock of the paint before must be gone.
    Set("boxes", "paused", Boxes(now, "dealwait"));
    Paint();
    EXPECT_TRUE(Shows("Paused"));
    EXPECT_TRUE(Shows("OFFER COMING"));
    EXPECT_FALSE(impl.clockShown);
    Set("boxes", "play", Boxes(now, "final") + "THEIR\tA car\n");
    Paint();
    EXPECT_TRUE(Shows("Box number  2"));
    EXPECT_TRUE(Shows("A car"));
}

}  // namespace

namespace {

using BoxBoard = CardFixture;

// Four ages follow one row through its exit: at 1 s and 2 s it stands in the same place, at 2.9 s
// it is over 100 px to the left, and at 3.5 s it is no longer drawn.
TEST_F(BoxBoard, StruckPrizesPulseThenSlideOut)
{
    auto prize = [&](const char* label, double ago) {
        return std::string("PRIZE\t") + label + "\t" + std::to_string(now - ago) + "\n";
    };
    // Each label is different, so Find can't return another row's text. The last prize has no time
    // and therefore was never struck.
    Set("boxes", "play", prize("A1", 1000) + prize("A2", 2000) + prize("A3", 2900) + prize("A4", 3500) + "PRIZE\t9\n");
    ASSERT_TRUE(Paint());
    const GameTextCall* still = probe.Find("A1");
    const GameTextCall* pulsing = probe.Find("A2");
    const GameTextCall* sliding = probe.Find("A3");
    ASSERT_NE(still, nullptr);
    ASSERT_NE(pulsing, nullptr);
    ASSERT_NE(sliding, nullptr);
    EXPECT_EQ(probe.Find("A4"), nullptr);
    EXPECT_FLOAT_EQ(pulsing->box.x, still->box.x);        // q = 0.29: not moving yet
    EXPECT_LT(sliding->box.x, still->box.x - 100);        // well on its way out to the left
    // The row still in play keeps the left column's blue.
    EXPECT_TRUE(Near(At(still->box.x + 2, still->box.y + still->box.h / 2), 18, 52, 128, 20));
}

// The wanted columns are the square root of the box count, rounded up: 12 gives 3.46 and so 4, 17
// gives 4.12 and so 5.
TEST_F(BoxBoard, GridColumnsFollowTheBoxCount)
{
    for (const auto& [boxes, cols] : {std::pair{4, 2}, {9, 3}, {12, 4}, {16, 4}, {17, 5}}) {
        std::string packed;
        // Numbers start at 101, so each label has three characters and begins with 1, which is how
        // the filter below picks box numbers out of the other texts.
        for (int i = 1; i <= boxes; ++i)
            packed += "BOX\t" + std::to_string(100 + i) + "\t0\t0\t\n";
        Set("boxes", "play", packed);
        Paint(1920 / 2 * 2, 1080);
        std::vector<float> xs;
        for (const auto& t : probe.texts) {
            if (t.text.size() == 3 && t.text[0] == '1')
                xs.push_back(t.box.x);
        }
        // Checked before equal positions are merged, since a missing or extra text could otherwise
        // still give the right number of columns.
        ASSERT_EQ(static_cast<int>(xs.size()), boxes);
        // unique only merges neighbours, so the positions must be sorted first. Those less than
        // half a pixel apart count as one column.
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end(), [](float a, float b) { return std::fabs(a - b) < 0.5f; }), xs.end());
        EXPECT_EQ(static_cast<int>(xs.size()), cols) << boxes << " boxes";
    }
}

}  // namespace
