/*
 * Paints raffle and quiz cards off screen and checks them in three ways: the texts drawn with
 * their boxes and colours, single pixels, and the clock values left in impl. Set supplies the
 * game, phase and packed records, fields of f add the headline and remaining time, and Paint then
 * draws. A test often paints several times with one fixture, so each Paint must also replace what
 * the one before it left behind.
 */
#include "CardFixture.h"

#include "overlay/games/GameScreens.h"

namespace {

using RaffleCard = CardFixture;
using QuizCard = CardFixture;

TEST_F(RaffleCard, ViewsFollowTheRaffleRecordOrThePhase)
{
    Set("raffle", "show", "TICKET\t17\t#FFFFFF\t\n");
    Paint();
    EXPECT_TRUE(Shows("A RAFFLE IS ABOUT TO START"));
    EXPECT_TRUE(Shows("Watch the screen"));
    Set("raffle", "draw", "HOST\n");
    Paint();
    EXPECT_TRUE(Shows("WINNING TICKET NUMBER IS"));
    // The view in the RAFFLE record outranks the lobby phase, and its 1 changes the wording from
    // ticket to slip.
    Set("raffle", "lobby", "RAFFLE\tshow\t1\nTICKET\t17\t#1e3a8a\tBLUE 17\nHOST\n");
    Paint();
    EXPECT_TRUE(Shows("WINNING SLIP IS"));
    EXPECT_TRUE(Shows("BLUE 17"));
    EXPECT_TRUE(Same(probe.Find("BLUE 17")->col, 255, 248, 230));  // light ink on navy
    Set("raffle", "waiting", "HOST\n");
    Paint();
    EXPECT_TRUE(Shows("The host will begin it"));
}

// The card paints the slot and leaves the bar's position and times in impl. The rectangle is x, y,
// width and height as fractions of the frame, so it has to be scaled by 1000 and 600 to find a
// pixel.
TEST_F(RaffleCard, HeldClockHandsTheComposerAStillBar)
{
    Set("raffle", "draw", "CLOCK\thold\t5000\t20000\n");
    ASSERT_TRUE(Paint(1000, 600));
    EXPECT_TRUE(impl.clockShown);
    EXPECT_TRUE(impl.clockHold);
    EXPECT_DOUBLE_EQ(impl.clockHeldMs, 5000);
    EXPECT_DOUBLE_EQ(impl.clockTotalMs, 20000);
    EXPECT_GT(impl.clockRect[2], 0.5f);
    EXPECT_LT(impl.clockRect[0] + impl.clockRect[2], 1.0f);
    EXPECT_LT(impl.clockRect[1] + impl.clockRect[3], 1.0f);
    // The slot under the bar is painted dark brown.
    const double sx = (impl.clockRect[0] + impl.clockRect[2] / 2) * 1000;
    const double sy = (impl.clockRect[1] + impl.clockRect[3] / 2) * 600;
    EXPECT_TRUE(Near(At(sx, sy), 48, 28, 12, 4));

    Set("raffle", "draw", "CLOCK\thold\t5000\n");  // three fields: a running clock ending at 0
    Paint(1000, 600);
    // The clock held by the previous Paint must not linger: the flag has to fall back to false.
    EXPECT_FALSE(impl.clockShown);
    Set("raffle", "show", "CLOCK\t1\t2\n");
    Paint(1000, 600);
    EXPECT_FALSE(impl.clockShown);
}

TEST_F(RaffleCard, CalledTilesCountsAndPause)
{
    // The totals 7 and 23 come from COUNTS, after its two show flags; the tiles come from the
    // CALLED records.
    std::string packed = "COUNTS\t1\t1\t7\t23\n";
    for (int i = 1; i <= 7; ++i)
        packed += "CALLED\t" + std::to_string(i) + "\t#ffffff\tRed\n";
    // The RAFFLE record keeps the draw view while the phase is paused, so tiles and notice share a
    // small frame.
    Set("raffle", "paused", "RAFFLE\tdraw\n" + packed);
    ASSERT_TRUE(Paint(580, 420));
    EXPECT_TRUE(Shows("TICKETS CALLED 7"));
    EXPECT_TRUE(Shows("TICKETS LEFT 23"));
    EXPECT_TRUE(Shows("CALLED"));
    EXPECT_TRUE(Shows("Paused"));
    const GameTextCall* first = probe.Find("1 Red");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Same(first->col, 24, 18, 12));  // dark ink on white
    // Every tile stays above the paused notice.
    const GameTextCall* pausedText = probe.Find("Paused");
    for (const auto& t : probe.texts) {
        if (t.text.find(" Red") != std::string::npos) {
            // The offsets add up to -4, so each tile has to end at least 4 pixels above the box of
            // the notice text; 0.01 allows for float rounding.
            EXPECT_LE(t.box.y + t.box.h, pausedText->box.y + 36 - 40 + 0.01f);
        }
    }
}

TEST(RaffleInk, BrightnessPicksTheInk)
{
    EXPECT_TRUE(Same(RaffleInk(ColBytes(255, 255, 255)), 24, 18, 12));
    // This is the navy #1e3a8a of the BLUE 17 ticket above.
    EXPECT_TRUE(Same(RaffleInk(ColBytes(30, 58, 138)), 255, 248, 230));
}

TEST_F(QuizCard, QuestionOptionsCountsAndTheCorrectOne)
{
    Set("quiz", "reveal", "OPT\ta\tParis\t#2563EB\t6\nOPT\tb\tRome\t#zz0000\t0\nCORRECT\ta\nRULE\tNo phones\n");
    f.gameHeadline = "Which city is the capital of France?";
    f.gameTitle = "Pub Quiz";
    f.gameNumber = 3;
    // Shown as 0:10 below: the half second is not simply cut off.
    f.gameRemain = 9.5f;
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("Pub Quiz  \xC2\xB7  Game 3"));
    EXPECT_TRUE(Shows("0:10"));
    // Three spaces stand on each side of the middle dot, and the search text has to match them.
    const GameTextCall* right = probe.Find("Paris   \xC2\xB7   6");
    const GameTextCall* wrong = probe.Find("Rome   \xC2\xB7   0");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(wrong, nullptr);
    EXPECT_TRUE(Same(right->col, 250, 204, 21));
    EXPECT_TRUE(Same(wrong->col, 255, 255, 255));
    EXPECT_TRUE(Shows("No phones"));
    // The full bar of the correct option fills its row in its colour near the right end.
    const float y = right->box.y + right->box.h / 2;
    // Paris has the highest count, so its bar spans the row; blue this close to the right end
    // would be missing from a shorter one. The tolerance of 40 leaves room for shading.
    EXPECT_TRUE(Near(At(right->box.x + right->box.w - 20, y + 10), 37, 99, 235, 40));
    // A zero count still shows a short bar in the fallback orange at the row's start.
    EXPECT_TRUE(Near(At(wrong->box.x + 6, wrong->box.y + wrong->box.h / 2), 255, 122, 24, 60));
}

TEST_F(QuizCard, QuestionSizeFollowsItsLength)
{
    Set("quiz", "question");
    f.gameHeadline = std::string(55, 'a');
    Paint();
    // Later sizes are compared with this one, so the test does not depend on the frame size. 55
    // characters still get the full size, 56 get 0.85 of it and 91 get 0.72.
    const float full = probe.Find(f.gameHeadline)->size;
    f.gameHeadline = std::string(56, 'a');
    Paint();
    EXPECT_NEAR(probe.Find(f.gameHeadline)->size, 0.85f * full, 0.01f);
    f.gameHeadline = std::string(91, 'a');
    Paint();
    EXPECT_NEAR(probe.Find(f.gameHeadline)->size, 0.72f * full, 0.01f);
}

TEST_F(QuizCard, PausedAndAnnouncedQuestions)
{
    Set("quiz", "paused");
    f.gameRemain = 12;
    Paint();
    EXPECT_TRUE(Shows("Paused"));
    // A pause hides the countdown although time remains; an announcement, below, keeps it.
    EXPECT_FALSE(Shows("0:12"));
    Set("quiz", "question", "ANNOUNCE\tBreak time\n");
    Paint();
    EXPECT_TRUE(Shows("Break time"));
    EXPECT_TRUE(Shows("0:12"));
}

TEST_F(QuizCard, RankingPlacesShareTies)
{
    const std::string scores = "ROUND\t2\t5\nSCORE\tAnn\t10\nSCORE\tBob\t10\nSCORE\tCy\t7\nSCORE\tDi\t7\nSCORE\tEd\t3\n";
    Set("quiz", "board", scores + "RWIN\tAnn\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("ROUND 2 OF 5"));
    EXPECT_TRUE(Shows("ROUND WINNERS"));
    std::vector<std::string> places;
    for (const auto& t : probe.texts) {
        // Picks out the place column by its look: narrow boxes near the left edge whose text
        // starts with a digit. The cast is needed because isdigit is undefined for negative
        // values, which bytes of UTF-8 text can be where char is signed.
        if (t.box.w <= 120 && !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0])) &&
            t.box.x < 200)
            places.push_back(t.text);
    }
    EXPECT_EQ(places, (std::vector<std::string>{"1", "1", "3", "3", "5"}));

    Set("quiz", "results", scores);
    Paint();
    EXPECT_TRUE(Shows("FINAL"));
    EXPECT_TRUE(Shows("WINNERS"));
    EXPECT_TRUE(Shows("Ann   \xC2\xB7   Bob"));
    // Without this the five places of the board would still be in the list.
    places.clear();
    for (const auto& t : probe.texts) {
        if (t.box.w <= 120 && !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0])) &&
            t.box.x < 200)
            places.push_back(t.text);
    }
    // Ann and Bob are named as winners and leave the list, so it goes on at the shared third
    // place.
    EXPECT_EQ(places, (std::vector<std::string>{"3", "3", "5"}));

    // The junk score reads as 0, so nobody has a point and the tie at the top names no winner.
    Set("quiz", "results", "SCORE\tAnn\t0\nSCORE\tBob\tx\n");
    Paint();
    EXPECT_TRUE(Shows("No winner"));
    EXPECT_TRUE(Shows("WINNER"));
}

TEST_F(QuizCard, TeamsRowsAndTheirFill)
{
    Set("bingo", "teams");
    Paint();
    EXPECT_TRUE(Shows("No teams yet"));
    Set("quiz", "teams", "TEAM\tOwls\t3\t0\nTEAM\tFoxes\t2\t4\n");
    ASSERT_TRUE(Paint());
    // Owls has a capacity of 0, which is shown as 1 and may be exceeded.
    const GameTextCall* owls = probe.Find("Owls   \xC2\xB7   3/1");
    const GameTextCall* foxes = probe.Find("Foxes   \xC2\xB7   2/4");
    ASSERT_NE(owls, nullptr);
    ASSERT_NE(foxes, nullptr);
    // Half a row of gold for two of four, the rest the pale ground.
    const float y = foxes->box.y + 3;
    // Two of four fills half the row, so a pixel at a quarter of the width is gold and one at
    // three quarters is not. Sampling 3 pixels below the top edge keeps clear of the text.
    EXPECT_TRUE(Near(At(foxes->box.x + 0.25f * foxes->box.w, y), 160, 129, 17, 40));
    EXPECT_FALSE(Near(At(foxes->box.x + 0.75f * foxes->box.w, y), 160, 129, 17, 40));
}

}  // namespace
