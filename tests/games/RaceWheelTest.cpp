#include "CardFixture.h"

#include "overlay/games/GameMotion.h"

namespace {

using RaceCard = CardFixture;
using WheelCard = CardFixture;

std::string Runners()
{
    return "HORSE\t1\tBolt\t#FF0000\t2/1\t0\t1500\n"
           "HORSE\t2\tStar\t#00FF00\t3/1\t1\t800\n"
           "HORSE\t3\tDash\tnot-a-colour\t9/1\t2\t300\n";
}

TEST_F(RaceCard, RunnersStartTogetherAndFinishWithTheirPlaces)
{
    Set("horserace", "race", Runners() + "RACE\t" + std::to_string(now) + "\t10000\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("1  Bolt"));
    EXPECT_TRUE(Shows("9/1"));
    EXPECT_FALSE(Shows("Winner"));
    // The crimson default runner colour names the lane whose colour is refused.
    EXPECT_TRUE(Same(probe.Find("3  Dash")->col, 225, 29, 72));

    now += 10000;
    Paint();
    EXPECT_TRUE(Shows("Winner"));
    EXPECT_TRUE(Shows("2nd Place"));
    EXPECT_TRUE(Shows("3rd Place"));
    EXPECT_TRUE(Same(probe.Find("1  Bolt")->col, 250, 204, 21));
    // The winner's lane is lit gold between the name column and the track.
    const GameTextCall* winner = probe.Find("Winner");
    const GameTextCall* name = probe.Find("1  Bolt");
    EXPECT_TRUE(Near(At(name->box.x + name->box.w + 2, winner->box.y - 3), 120, 100, 30, 50));
}

TEST_F(RaceCard, RacePhaseFromTheRaceRecord)
{
    Set("horserace", "race", Runners() + "RACE\t" + std::to_string(now) + "\t10000\tresults\n");
    Paint();
    EXPECT_TRUE(Shows("Winner"));
    Set("horserace", "race", Runners());  // no RACE: the race lies far in the past
    Paint();
    EXPECT_TRUE(Shows("3rd Place"));
}

TEST_F(RaceCard, OddsBoardBetsAndEasedBars)
{
    Set("horserace", "bets",
        "HORSE\t1\tBolt\t#FF0000\t2/1\t0\t0\t\t1\nHORSE\t12\tStar\t#00FF00\t3/1\t1\t0\t\t2\n"
        "HORSE\t0\tDash\t#0000FF\t9/1\t2\t0\n");
    f.gameRemain = 20;
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("ODDS"));
    EXPECT_TRUE(Shows("0:20"));
    EXPECT_TRUE(Shows("1 Person places their bet here"));
    EXPECT_TRUE(Shows("2 People place their bet here"));
    EXPECT_TRUE(Shows("0  Dash"));
    const float first = impl.betBars[7];
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.2f);
    now += 50;
    Paint();
    EXPECT_GT(impl.betBars[7], first);
    EXPECT_LE(impl.betBars[7], 1.0f);
    EXPECT_GT(impl.betBars[0], 0.0f);
}

TEST_F(WheelCard, SpinEndsWithTheWedgeUnderThePointerLit)
{
    std::string wedges;
    for (int i = 0; i < 8; ++i)
        wedges += "WEDGE\tPrize " + std::to_string(i) + "\n";
    Set("wheel", "spinning", wedges + "SPIN\t0\t1800\t" + std::to_string(now - 10000) + "\t5000\t3\n");
    f.gameRemain = 4;
    ASSERT_TRUE(Paint(1280, 720));
    EXPECT_TRUE(Shows("Prize wheel"));
    EXPECT_TRUE(Shows("0:04"));
    // Just under the pointer lies wedge 6 (24, 196, 228), raised by 48.
    bool found = false;
    // The pointer's tip is the wheel top at the centre of the wheel area.
    for (int y = 60; y < 200 && !found; ++y) {
        for (int x = 200; x < 700 && !found; ++x) {
            if (Near(At(x, y), 72, 244, 255, 6))
                found = true;
        }
    }
    EXPECT_TRUE(found);
    // No list row is lit while spinning.
    EXPECT_FALSE(Same(probe.Find("Prize 6")->col, 255, 248, 220));
}

TEST_F(WheelCard, ResultsLightTheWinnerAndItsRow)
{
    Set("wheel", "results", "WEDGE\tCar\nWEDGE\tBike\nWEDGE\tHat\nSPIN\t0\t-90\t0\t0\t1\n");
    Paint();
    EXPECT_TRUE(Same(probe.Find("Bike")->col, 255, 248, 220));
    EXPECT_FALSE(Same(probe.Find("Car")->col, 255, 248, 220));
    Set("wheel", "results", "WEDGE\tCar\nSPIN\t0\t0\t0\t0\t5\n");
    Paint();
    EXPECT_FALSE(Same(probe.Find("Car")->col, 255, 248, 220));
    Set("wheel", "spinning");
    Paint();
    EXPECT_FALSE(Shows("Prize wheel"));  // no wedges: the question screen
}

}  // namespace
