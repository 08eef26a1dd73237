/*
 * Checks the parts that game cards share: the frame and its content box, the lobby with its texts
 * and countdown, the pause word and replaceable interface words. Tests set a kind, phase and
 * records, paint, and look for the exact wording. Fields outside the records, such as title and
 * remaining time, stay set between paints of one test, and the countdown checks rely on that. The
 * place lobby also keeps a clock anchor from paint to paint, so the order of its steps matters.
 */
#include "CardFixture.h"

namespace {

using GameCard = CardFixture;

TEST_F(GameCard, SmallestCardKeepsTagAndTitleInTheContentBox)
{
    Set("quiz", "lobby");
    ASSERT_TRUE(Paint(120, 80));
    ASSERT_NE(impl.gameTex.tex, nullptr);
    const GameTextCall* tag = probe.Find("GET READY");
    ASSERT_NE(tag, nullptr);
    // The content box is inset by 18 on both sides, which leaves 120 - 18 - 18 = 84 for the tag on
    // the smallest card.
    EXPECT_FLOAT_EQ(tag->box.x, 18);
    EXPECT_FLOAT_EQ(tag->box.y, 18);
    EXPECT_FLOAT_EQ(tag->box.w, 84);
    EXPECT_TRUE(Shows("A PUB QUIZ"));
    EXPECT_FALSE(probe.Has("Scan the QR code"));  // no room for the steps
}

TEST_F(GameCard, CanvasThatCannotBeBegunUploadsNothing)
{
    Set("quiz", "lobby");
    // Set to true beforehand, so the last check proves that the failed paint itself clears the
    // flag. A zero width is what makes the canvas fail.
    impl.clockShown = true;
    EXPECT_FALSE(Paint(0, 300));
    EXPECT_EQ(impl.gameTex.tex, nullptr);
    EXPECT_FALSE(impl.clockShown);
}

TEST_F(GameCard, CardFillAndAccentFrame)
{
    Set("quiz", "question");
    ASSERT_TRUE(Paint(640, 360));
    EXPECT_TRUE(Near(At(320, 4), 0, 0, 0, 0));                 // outside the card: clear
    // Near ignores alpha, and opaque black would pass it as well, so transparency is checked by
    // itself.
    EXPECT_EQ(At(320, 4).alpha(), 0);
    EXPECT_TRUE(Near(At(320, 8), 52, 211, 153, 30));           // the accent outline
    EXPECT_TRUE(Near(At(30, 340), 8, 8, 14, 6));               // the club fill
}

// One row of the lobby table: kind, title and packed are the input; want, tag and start are three
// texts that must all be on the card.
struct LobbyCase {
    const char* kind;
    const char* title;
    const char* packed;
    const char* want;
    const char* tag;
    const char* start;
};

TEST_F(GameCard, LobbyTextsByKindHostAndNextStep)
{
    // HOST changes the start line from "IS STARTING" to "IS ABOUT TO START". EVENTCLOSED turns the
    // tag into "NEXT GAME" for bingo, while place keeps "GET READY". Without BALLS, bingo counts
    // 90 numbers. The "Summer" record has no line end and must still be read.
    const LobbyCase cases[] = {
        {"quiz", "", "HOST\nLOBBYNEXT\tteams\n", "The host opens teams when you are in", "GET READY", "IS ABOUT TO START"},
        {"quiz", "", "", "Questions start when this lobby ends", "GET READY", "IS STARTING"},
        {"bingo", "bInGo", "", "Numbers start when the lobby ends", "GET READY", "IS STARTING"},
        {"bingo", "", "EVENTCLOSED\nBALLS\t75\nEVENTPACK\tSummer", "75 numbers  \xC2\xB7  Summer", "NEXT GAME",
         "IS STARTING"},
        {"bingo", "", "EVENTCLOSED\n", "90 numbers", "NEXT GAME", "IS STARTING"},
        {"musicbingo", "", "HOST\n", "The host starts the songs", "GET READY", "IS ABOUT TO START"},
        {"horserace", "", "LOBBYNEXT\tteams\n", "Odds open next, then pick a runner", "GET READY", "IS STARTING"},
        {"place", "", "", "The closest total distance wins", "GET READY", "IS STARTING"},
        {"place", "", "HOST\nLOBBYNEXT\tteams\nEVENTCLOSED\n", "The host opens teams next. One pin per team",
         "GET READY", "IS ABOUT TO START"},
    };
    for (const auto& c : cases) {
        Set(c.kind, "lobby", c.packed);
        f.gameTitle = c.title;
        ASSERT_TRUE(Paint()) << c.kind;
        EXPECT_TRUE(Shows(c.want)) << c.kind << " " << c.packed;
        EXPECT_TRUE(Shows(c.tag)) << c.kind << " " << c.packed;
        EXPECT_TRUE(Shows(c.start)) << c.kind << " " << c.packed;
    }
    // A title that only repeats the game's name, in whatever case, is shown as "BINGO"; a title of
    // its own is kept as typed.
    Set("bingo", "lobby");
    f.gameTitle = "bInGo";
    Paint();
    EXPECT_TRUE(Shows("BINGO"));
    f.gameTitle = "Summer Special";
    Paint();
    EXPECT_TRUE(Shows("Summer Special"));
}

TEST_F(GameCard, LobbyCountdownAndNoLobbyForTheWheel)
{
    Set("quiz", "lobby");
    // The countdown rounds up: 64.2 seconds become 65 and read "1:05". With 0.05 left no clock is
    // drawn, not even "0:01".
    f.gameRemain = 64.2f;
    Paint();
    EXPECT_TRUE(Shows("1:05"));
    f.gameRemain = 0.05f;
    Paint();
    EXPECT_FALSE(probe.Has(":0"));
    // The wheel has no lobby card, so a lobby phase with a wedge goes straight to the wheel.
    Set("wheel", "lobby", "WEDGE\tCar\n");
    Paint();
    EXPECT_FALSE(Shows("GET READY"));
    EXPECT_TRUE(Shows("Prize wheel"));
}

TEST_F(GameCard, PlaceLobbyCountsOnTheLocalClock)
{
    // The card rounds the local value up, so 29.7 still reads "0:30" and 28.8 reads "0:29". The
    // steps build on each other, because each paint compares the server's value with the anchor
    // left by the earlier ones.
    Set("place", "lobby");
    f.gameRemain = 30;
    Paint();
    EXPECT_TRUE(impl.animating);
    EXPECT_TRUE(Shows("0:30"));
    now += 1200;  // the server still says 30: 1.2 s apart, re-anchored
    Paint();
    EXPECT_TRUE(Shows("0:30"));
    now += 300;
    f.gameRemain = 29.8f;  // 29.7 locally: within 0.45 s, the local clock runs on
    Paint();
    EXPECT_TRUE(Shows("0:30"));
    now += 900;
    f.gameRemain = 29.0f;  // 28.8 locally: shown as the local value
    Paint();
    EXPECT_TRUE(Shows("0:29"));
    f.gameRemain = 0;
    Paint();
    // When the time runs out the anchor turns negative, so a later countdown does not continue
    // from the old one.
    EXPECT_LT(impl.clockAnchorSec, 0);
}

TEST_F(GameCard, UiWordsReachTheScreens)
{
    Set("quiz", "question");
    f.gamePhase = "paused";
    gUi.pause = "Pausa";
    Paint();
    // gUi is shared by the whole program, so the default words are put back before the check;
    // otherwise "Pausa" would leak into later tests.
    gUi = UiWords{};
    EXPECT_TRUE(Shows("Pausa"));
}

}  // namespace

namespace {

using PausedCard = CardFixture;

// A race paused in its lobby stays on the lobby card, with the pause word
// where the clock ran; the betting board does not come early.
TEST_F(PausedCard, KeepsTheScreenOfTheStepItPausedIn)
{
    const std::string runners = "HORSE\t1\tBolt\t#E11D48\t2/1\t0\t1500\nHORSE\t2\tStar\t#2563EB\t3/1\t1\t800\n";
    // STEP names the step the game was paused in. The runners are sent as well, so the odds board
    // could be drawn, and only STEP keeps the lobby on screen.
    Set("horserace", "paused", runners + "STEP\tlobby\n");
    // 83 seconds would read "1:23", the text that must be missing below. The 12 and 30 further
    // down serve the same purpose.
    f.gameRemain = 83;
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("A RACE"));
    EXPECT_TRUE(Shows("Paused"));
    EXPECT_FALSE(Shows("ODDS"));
    EXPECT_FALSE(Shows("1:23"));

    Set("quiz", "paused", "ROUND\t2\t5\nSCORE\tAnn\t10\nSCORE\tBob\t8\nSTEP\tboard\n");
    f.gameRemain = 12;
    Paint();
    EXPECT_TRUE(Shows("ROUND 2 OF 5"));
    EXPECT_TRUE(Shows("Paused"));
    EXPECT_FALSE(Shows("0:12"));

    // Paused at the odds: the board stays, its clock gives way to the word.
    Set("horserace", "paused", runners + "STEP\tbets\n");
    f.gameRemain = 30;
    Paint();
    EXPECT_TRUE(Shows("ODDS"));
    EXPECT_TRUE(Shows("Paused"));
    EXPECT_FALSE(Shows("0:30"));
}

}  // namespace
