/*
 * Checks the sums behind the game cards: how far a race, wheel spin, countdown or box flight has
 * come at a given moment, and how map pins, ranks and prize boards are arranged. Times are passed
 * in as arguments instead of being read from a clock, so the expected values are exact.
 * PlaceCountdown and EasePins carry state from call to call in variables the test owns, so the
 * order of those calls matters.
 */
#include "overlay/games/BoxTimeline.h"
#include "overlay/games/GameMotion.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

TEST(RaceMotion, ArrivalsAndEnds)
{
    // Progress is (5000 - 1000) / 8000 = 0.5, held between 0 and 1; the results phase gives 1
    // whatever the times say.
    EXPECT_DOUBLE_EQ(RaceTime(5000, 1000, 8000, "race"), 0.5);
    EXPECT_DOUBLE_EQ(RaceTime(0, 1000, 8000, "race"), 0.0);
    EXPECT_DOUBLE_EQ(RaceTime(5000, 1000, 8000, "results"), 1.0);
    EXPECT_DOUBLE_EQ(RaceTime(5000, 1000, 1, "race"), 1.0);
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(RunnerPosition(0, k, 5, 1.3), 0.0);
    // The first of five is home at 0.72 of the race and the last by 1.0, so arrivals are spread
    // over the final stretch. A lone runner finishes as a first does.
    EXPECT_DOUBLE_EQ(RunnerPosition(0.72, 0, 5, 0.4), 1.0);
    EXPECT_LT(RunnerPosition(0.72, 4, 5, 0.4), 1.0);
    EXPECT_DOUBLE_EQ(RunnerPosition(1.0, 4, 5, 0.4), 1.0);
    EXPECT_DOUBLE_EQ(RunnerPosition(0.72, 0, 1, 0.4), 1.0);
    EXPECT_EQ(RacePlaceText(0), "Winner");
    EXPECT_EQ(RacePlaceText(-1), "Winner");
    EXPECT_EQ(RacePlaceText(1), "2nd Place");
    EXPECT_EQ(RacePlaceText(2), "3rd Place");
    EXPECT_EQ(RacePlaceText(3), "4th Place");
    EXPECT_EQ(RacePlaceText(10), "11th Place");
}

TEST(WheelMotion, EasingAndPointer)
{
    EXPECT_DOUBLE_EQ(WheelEase(0), 0);
    EXPECT_NEAR(WheelEase(0.82), 0.9, 1e-12);
    // Halfway through the last 0.18 an eighth of the last tenth is still to go: 1 - 0.1 * 0.5^3 =
    // 0.9875.
    EXPECT_NEAR(WheelEase(0.91), 0.9875, 1e-12);
    EXPECT_DOUBLE_EQ(WheelEase(1), 1);
    double rho = WheelRotation(0, 1800, 1);
    EXPECT_NEAR(rho, 0, 1e-9);
    // Eight wedges span 45 degrees each, and an unturned wheel has wedge 6 at the pointer: 270 /
    // 45 = 6.
    EXPECT_EQ(WedgeUnderPointer(rho, 8), 6);
    EXPECT_NEAR(WheelRotation(0, -90, 1), 270, 1e-9);
    // The distance between these angles, 2e308, does not fit a double, yet the result must stay
    // finite.
    EXPECT_NEAR(WheelRotation(-1e308, 1e308, 0.5), 0, 1e-9);
    EXPECT_GE(WedgeUnderPointer(1e300, 5), 0);
}

TEST(PlaceMotion, ProjectionDistancesAndCountdown)
{
    EXPECT_DOUBLE_EQ(WrapLongitude(190), -170);
    EXPECT_DOUBLE_EQ(WrapLongitude(-190), 170);
    // Wrapping by repeated steps of 360 would need about 2.8e12 rounds for this input. A NaN would
    // fail here too, since it is not near itself.
    EXPECT_NEAR(WrapLongitude(1e15 + 10), WrapLongitude(1e15 + 10), 0);  // ends at once
    EXPECT_EQ(PlaceDistanceText(0.4), "400 m");
    EXPECT_EQ(PlaceDistanceText(0.0001), "1 m");
    EXPECT_EQ(PlaceDistanceText(9.96), "10.0 km");
    EXPECT_EQ(PlaceDistanceText(10.4), "10 km");
    // A half rounds up; rounding half to even would give 10.
    EXPECT_EQ(PlaceDistanceText(10.5), "11 km");
    EXPECT_FALSE(PlaceDistanceText(1e300).empty());

    double deadline = 0;
    float anchor = -1;
    EXPECT_DOUBLE_EQ(PlaceCountdown(deadline, anchor, 30, 100000), 30);
    // The same 30 arrives 200 ms later, so the count runs on from the stored deadline. A changed
    // figure, the 20 below, starts it afresh, and 0.05 ends it and leaves the anchor negative.
    EXPECT_NEAR(PlaceCountdown(deadline, anchor, 30, 100200), 29.8, 1e-9);
    EXPECT_DOUBLE_EQ(PlaceCountdown(deadline, anchor, 20, 100400), 20);
    EXPECT_DOUBLE_EQ(PlaceCountdown(deadline, anchor, 0.05, 100500), 0);
    EXPECT_LT(anchor, 0);
}

// The position EasePins remembers for one pin between calls. A fresh entry has set false, which
// tells it from a real position at 0, 0.
struct Ease {
    double lat = 0, lon = 0;
    bool set = false;
};

TEST(PlaceMotion, PinsEaseTheShortWayAndJumpFarMoves)
{
    std::unordered_map<std::string, Ease> eases;
    std::vector<Pin> pins = {{"Ann", 10, 179, 0}, {"Ann", 0, 0, 0}};
    auto first = EasePins(eases, pins, 0.5);
    EXPECT_DOUBLE_EQ(first[0].lon, 179);
    pins[0].lon = -179;        // 2 degrees the short way
    pins[1].lat = 20;          // too far: jumps
    auto second = EasePins(eases, pins, 0.5);
    // Half of the 2 degrees from 179 to 181 gives 180; the next half step reaches 180.5, which
    // wraps to -179.5.
    EXPECT_NEAR(second[0].lon, 180, 1e-9);
    EXPECT_DOUBLE_EQ(second[1].lat, 20);
    auto third = EasePins(eases, pins, 0.5);
    EXPECT_NEAR(std::fabs(third[0].lon), 179.5, 1e-9);
    EXPECT_LT(third[0].lon, 0);
    // A reordered list changes the keys: the pin shows at its own place.
    std::vector<Pin> swapped = {pins[1], pins[0]};
    swapped[1].lon = -170;
    auto fourth = EasePins(eases, swapped, 0.5);
    // Eased from its last drawn place, -179.5, the pin would stand at -174.75 instead.
    EXPECT_DOUBLE_EQ(fourth[1].lon, -170);
    // One entry for each of the two pins, although both are named Ann and four calls have used the
    // map.
    EXPECT_EQ(eases.size(), 2u);
}

TEST(RankingPlaces, TiesShareAPlace)
{
    // Equal scores share a place and use up the ones after it, so two firsts are followed by 3.
    // The second argument counts the entries ranked before this list: with 2, it starts at place
    // 3.
    EXPECT_EQ(RankPlaces({10, 10, 7, 7, 3}, 0), (std::vector<int>{1, 1, 3, 3, 5}));
    EXPECT_EQ(RankPlaces({7, 7, 3}, 2), (std::vector<int>{3, 3, 5}));
}

TEST(BoxMotion, PrizeBoardOrder)
{
    auto row = [](const char* l, const char* col = "", int order = 0) {
        PrizeRow r;
        r.label = l;
        r.column = col;
        r.order = order;
        return r;
    };
    // The literals are split because a hex escape would swallow the digits after the pound sign.
    // Without columns the rows go by value, 10, 250, 1,000, then Car, and the lower half fills the
    // left side.
    auto board = ArrangePrizes({row("\xC2\xA3" "10", "", 0), row("\xC2\xA3" "1,000", "", 1), row("\xC2\xA3" "250", "", 2),
                                row("Car", "", 3)});
    ASSERT_EQ(board.left.size(), 2u);
    EXPECT_EQ(board.left[0].label, "\xC2\xA3" "10");
    EXPECT_EQ(board.left[1].label, "\xC2\xA3" "250");
    EXPECT_EQ(board.right[0].label, "\xC2\xA3" "1,000");
    EXPECT_EQ(board.right[1].label, "Car");
    // Column 1 is the right side, where the order field puts b (0) before a (1).
    auto split = ArrangePrizes({row("a", "1", 1), row("b", "1", 0)});
    EXPECT_TRUE(split.left.empty());
    EXPECT_EQ(split.right[0].label, "b");
    auto mixed = ArrangePrizes({row("9", "1"), row("5", "x", 1)});
    EXPECT_EQ(mixed.left[0].label, "5");
    EXPECT_DOUBLE_EQ(PrizeValue("Car"), 1e12);
    EXPECT_DOUBLE_EQ(PrizeValue("$1 000.50 cash"), 1000.5);
}

TEST(BoxMotion, TimelineOfOneBox)
{
    const double now = 100000;
    BoxPass b;
    Cell c;
    c.opened = true;
    c.label = "Car";
    c.openedAt = now - 500;
    b.cells = {c};
    auto l = BoxLooks(b, {}, now);
    EXPECT_NEAR(l[0].lift, 0.3125, 1e-9);
    EXPECT_TRUE(l[0].flying);
    BoxTimes t = BoxWindow(b.t1, b.t2);
    EXPECT_DOUBLE_EQ(t.d, 1120);
    EXPECT_DOUBLE_EQ(t.w, 6120);
    EXPECT_GT(FlyGrowth(2000, t), 0);
    EXPECT_LT(FlyGrowth(2000, t), 1);
    b.cells[0].openedAt = now - 7000;
    l = BoxLooks(b, {}, now);
    EXPECT_FALSE(l[0].flying);
    EXPECT_TRUE(l[0].plate);
    b.cells[0].openedAt = 0;  // opened without a time: counts as t1 + t2 ago
    l = BoxLooks(b, {}, now);
    EXPECT_DOUBLE_EQ(l[0].lift, 1);
    EXPECT_FALSE(l[0].flying);
    EXPECT_FALSE(l[0].plate);
}

TEST(BoxMotion, FinalRevealSendsOnlyThePlayersCard)
{
    const double now = 100000;
    BoxPass b;
    Cell mine;
    mine.opened = mine.players = true;
    mine.label = "Car";
    mine.openedAt = now - 100;
    Cell other;
    other.opened = true;
    other.label = "Bike";
    other.openedAt = now - 150;
    b.cells = {mine, other};
    // Both boxes are open and no phase was set, so the cells alone decide that one card flies and
    // the other is marked shared.
    auto l = BoxLooks(b, {}, now);
    EXPECT_TRUE(l[0].flying);
    EXPECT_FALSE(l[1].flying);
    EXPECT_TRUE(l[1].shared);
}

TEST(BoxMotion, StatusAndPanelTexts)
{
    BoxPass b;
    b.phase = "offer";
    auto d = DealPanelFor(b);
    EXPECT_EQ(d.title, "THE OFFER");
    EXPECT_EQ(d.value, "-");
    EXPECT_EQ(d.sub, "Accept or reject");
    b.phase = "final";
    Cell c;
    c.players = true;
    // A number of 0 leaves the title without a figure.
    c.number = 0;
    b.cells = {c};
    EXPECT_EQ(DealPanelFor(b).title, "Box number");
    b.cells[0].number = 7;
    EXPECT_EQ(DealPanelFor(b).title, "Box number  7");
    b.phase = "taken";
    b.offer = "500";
    EXPECT_EQ(BoxStatusText(b, false), "Deal taken  \xC2\xB7  500");
    EXPECT_EQ(BoxStatusText(b, true), "Paused");
    b.phase = "mystery";
    EXPECT_EQ(BoxStatusText(b, false), "Waiting for the player");
    EXPECT_FALSE(DealPanelFor(b).shown);
}

}  // namespace
