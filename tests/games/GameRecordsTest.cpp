/*
 * Checks how the packed text of a game is turned into the main, raffle and box passes, and into
 * touch cells and bricks. SplitPacked first cuts the text into records of fields; each reader then
 * picks out the tags it knows and starts from defaults, so an empty text still gives a usable
 * pass. The cases settle how many fields a record needs, what a missing or junk field becomes, and
 * which record wins when a tag comes twice.
 */
#include "overlay/games/GameRecords.h"

#include <gtest/gtest.h>

namespace {

// Splits and reads in one step; players is the fallback head count, used when no PLAYERS record is
// present.
MainPass Main(const std::string& text, int players = 0)
{
    return ReadMainPass(SplitPacked(text), players);
}

TEST(MainPass, DefaultsWithoutRecords)
{
    // Blank lines give no records, so these are the plain defaults, and a negative head count
    // shows as 0.
    MainPass m = Main("\r\n\r\n", -4);
    EXPECT_EQ(m.grid, 12);
    EXPECT_DOUBLE_EQ(m.raceLength, 16000);
    EXPECT_EQ(m.players, "0");
    EXPECT_TRUE(m.running);
    EXPECT_EQ(m.spinWinner, -1);
    EXPECT_EQ(ReadCommonPass(SplitPacked("")).balls, 90);
    EXPECT_EQ(Main("", 7).players, "7");
    EXPECT_EQ(Main("PLAYERS\t12 of 20", 7).players, "12 of 20");
}

TEST(MainPass, ShortRecordsAreIgnoredAndJunkNumbersReadZero)
{
    // Field count decides, not content: Red has three fields and is dropped, while Blue's trailing
    // TAB makes a fourth, so it is kept with x and the empty field read as 0.
    MainPass m = Main("TEAM\tRed\t3\nTEAM\tBlue\tx\t\nSCORE\tAnn\nHORSE\t1\tA\t#fff\t2/1\t0\nPIN\tA\t1\t2\n");
    ASSERT_EQ(m.teams.size(), 1u);
    EXPECT_EQ(m.teams[0].name, "Blue");
    EXPECT_EQ(m.teams[0].members, 0);
    EXPECT_EQ(m.teams[0].capacity, 0);
    EXPECT_TRUE(m.scores.empty());
    EXPECT_TRUE(m.horses.empty());
    EXPECT_TRUE(m.pins.empty());
}

TEST(MainPass, TagsAreCaseSensitiveAndPassesStayApart)
{
    MainPass m = Main("team\tA\t1\t2\nCLOCK\t100\t200\nTICKET\t1\t#fff\tx\n");
    EXPECT_TRUE(m.teams.empty());
    RafflePass r = ReadRafflePass(SplitPacked("TEAM\tA\t1\t2\n"), "draw");
    EXPECT_TRUE(r.called.empty());
    // Without a RAFFLE record the view is the phase passed in.
    EXPECT_EQ(r.view, "draw");
}

TEST(MainPass, OptionalFieldsAndLaterRecords)
{
    MainPass m = Main(
        "WIN\tAnn\t\n"
        "ROUND\t2\t5\tGeography\tEurope\n"
        "ROUND\t3\t6\n"
        "OPT\ta\tParis\n"
        "OPT\tb\tRome\t#12zz56\t4\n"
        "NOW\tSong A\tArtist A\n"
        "SONG\tSong B\tArtist B\n"
        "TMODE\tpong\t\n"
        "TMODE\tpong\t00\t7\t\t\t1\n");
    ASSERT_EQ(m.wins.size(), 1u);
    EXPECT_EQ(m.wins[0].first, "Ann");
    EXPECT_EQ(m.wins[0].second, "");
    EXPECT_EQ(m.roundNo, "3");
    EXPECT_EQ(m.roundOf, "6");
    // The second ROUND carries no subjects, so those of the first stay while the numbers are
    // replaced.
    EXPECT_EQ(m.roundSub1, "Geography");
    EXPECT_EQ(m.roundSub2, "Europe");
    ASSERT_EQ(m.opts.size(), 2u);
    EXPECT_EQ(m.opts[0].colour, "#FF7A18");
    EXPECT_EQ(m.opts[0].count, -1);
    // The reader passes a malformed colour on unchanged; only a missing one gets the default.
    EXPECT_EQ(m.opts[1].colour, "#12zz56");
    EXPECT_EQ(m.opts[1].count, 4);
    // NOW beats SONG in either order, and its missing artist below is left empty instead of being
    // taken from a SONG.
    EXPECT_EQ(m.nowTitle, "Song A");
    EXPECT_EQ(m.nowArtist, "Artist A");
    // The last TMODE sent 00, and only the exact text 0 is shown to stop the game.
    EXPECT_TRUE(m.running);
    EXPECT_EQ(m.tscore, "7");
    EXPECT_TRUE(m.lastRound);

    MainPass s = Main("SONG\tFirst\nSONG\tSecond\tX\nNOW\tThird\n");
    EXPECT_EQ(s.nowTitle, "Third");
    EXPECT_EQ(s.nowArtist, "");
    EXPECT_FALSE(Main("TMODE\tsnake\t0\n").running);
}

TEST(MainPass, BoardSizesAndBallShareOneSlot)
{
    MainPass a = Main("TGRID\t3\n");
    EXPECT_EQ(a.grid, 6);
    MainPass b = Main("TBREAK\t20\t2\t0\t9\t9\n"
                      "TPONG\t5\t1\t0\t2\t3\t4\n");
    // The later record wins the shared grid, and its 5 is raised to 8 for TPONG; TGRID and TBREAK
    // have a lower floor of 6.
    EXPECT_EQ(b.grid, 8);
    EXPECT_EQ(b.ballCol, 3);
    EXPECT_EQ(b.ballRow, 4);
    EXPECT_EQ(b.leftLen, 1);
    // TBREAK sent a pad length of 0, which is raised to 1.
    EXPECT_EQ(b.padLen, 1);
    EXPECT_EQ(b.padCol, 2);
    EXPECT_FALSE(b.wallDown);
    EXPECT_TRUE(Main("TBREAK\t5\t2\t3\t9\t9\t1\n").wallDown);
    EXPECT_EQ(Main("TBREAK\t5\t2\t3\t9\t9\t1\n").grid, 6);
}

TEST(MainPass, HorsesRacesPinsAndRanks)
{
    MainPass m = Main(
        "HORSE\t3\tBolt\t#FF0000\t2/1\t0\t1500\t\t4\n"
        "HORSE\t4\tStar\tbad\t5/1\t1\t-250\t\xF0\x9F\x90\xA2\n"
        "RACE\t1000\t8000\n"
        "RACE\t1000\t9000\t\n"
        "TRUTH\t51.5\t-0.12\n"
        "RANK\tAnn\t0.4\n"
        "RANK\tBob\t25000\t12\n");
    ASSERT_EQ(m.horses.size(), 2u);
    // The face field is there but empty, which counts as missing.
    EXPECT_EQ(m.horses[0].face, kHorseFace);
    EXPECT_EQ(m.horses[0].bets, 4);
    // Seeds are sent in thousandths: 1500 becomes 1.5 and -250 becomes -0.25.
    EXPECT_FLOAT_EQ(m.horses[0].seed, 1.5f);
    EXPECT_EQ(m.horses[1].face, "\xF0\x9F\x90\xA2");
    EXPECT_FLOAT_EQ(m.horses[1].seed, -0.25f);
    EXPECT_DOUBLE_EQ(m.raceLength, 9000);
    // The trailing TAB sends an empty phase, and the second RACE has replaced the first length.
    EXPECT_EQ(m.racePhase, "");
    EXPECT_TRUE(m.truthKnown);
    ASSERT_EQ(m.ranks.size(), 2u);
    EXPECT_FALSE(m.ranks[0].hasSecond);
    EXPECT_TRUE(m.ranks[1].hasSecond);
}

TEST(RafflePass, ViewWordingClockAndTickets)
{
    RafflePass a = ReadRafflePass(SplitPacked("RAFFLE\tdraw\t1\nRAFFLE\tshow\nCLOCK\thold\t5000\n"), "lobby");
    EXPECT_EQ(a.view, "show");
    // The second RAFFLE has no slips field, so the 1 from the first stays; an explicit 0, as in
    // the next pass, clears it.
    EXPECT_TRUE(a.slips);
    EXPECT_FALSE(a.clockHold);  // three fields: a running clock ending at 0
    EXPECT_DOUBLE_EQ(a.clockEndMs, 0);
    EXPECT_DOUBLE_EQ(a.clockTotalMs, 5000);

    RafflePass b = ReadRafflePass(SplitPacked("RAFFLE\tdraw\t1\nRAFFLE\tdraw\t0\nCLOCK\thold\t5000\t20000\n"
                                              "COUNTS\t1\t0\t12\t30\nCALLED\t7\t#fff\tBlue\n"),
                                  "x");
    EXPECT_FALSE(b.slips);
    EXPECT_TRUE(b.clockHold);
    EXPECT_DOUBLE_EQ(b.clockHeldMs, 5000);
    EXPECT_DOUBLE_EQ(b.clockTotalMs, 20000);
    EXPECT_TRUE(b.showCalled);
    EXPECT_FALSE(b.showLeft);
    EXPECT_EQ(b.calledCount, 12);
    ASSERT_EQ(b.called.size(), 1u);
    EXPECT_EQ(b.called[0].label, "Blue");
}

TEST(BoxPass, PrizesKeepTheirOrderAndTimingHasAFloor)
{
    BoxPass b = ReadBoxPass(SplitPacked("PRIZE\t\xC2\xA3" "10\nPRIZE\t\nPRIZE\tCar\t0\t1\t\nPRIZE\tBike\t0\t1\t9\n"
                                        "TIMING\t50\nBOX\t7\t1\t1\tCar\t1234\t1\t\nBOXPHASE\toffer\n"),
                            "play");
    ASSERT_EQ(b.prizes.size(), 3u);
    EXPECT_EQ(b.prizes[0].order, 0);
    // The PRIZE with an empty label is dropped and uses up no position, so Car follows directly as
    // 1. Its own order field is empty and therefore not counted as sent.
    EXPECT_EQ(b.prizes[1].order, 1);
    EXPECT_FALSE(b.prizes[1].orderSent);
    EXPECT_EQ(b.prizes[2].order, 9);
    EXPECT_TRUE(b.prizes[2].orderSent);
    // TIMING sent 50, which is raised to 200; the absent second time keeps its default.
    EXPECT_DOUBLE_EQ(b.t1, 200);
    EXPECT_DOUBLE_EQ(b.t2, 1400);
    ASSERT_EQ(b.cells.size(), 1u);
    EXPECT_TRUE(b.cells[0].players);
    EXPECT_DOUBLE_EQ(b.cells[0].openedAt, 1234);
    EXPECT_EQ(b.cells[0].extra, -1);
    EXPECT_EQ(b.phase, "offer");
}

TEST(TouchPieces, ReadLikeScanf)
{
    auto cells = ReadTouchCells("3,4;5;x,2;;7,8;");
    // The empty piece between two semicolons still makes a cell at 0, 0, but the final semicolon
    // adds none. In x,2 reading stops at the x, so the row is 0 and not 2.
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].col, 3);
    EXPECT_EQ(cells[0].row, 4);
    EXPECT_EQ(cells[1].col, 5);
    EXPECT_EQ(cells[1].row, 0);
    EXPECT_EQ(cells[2].col, 0);
    EXPECT_EQ(cells[2].row, 0);
    EXPECT_EQ(cells[3].col, 0);
    EXPECT_EQ(cells[4].col, 7);
    EXPECT_TRUE(ReadTouchCells("").empty());
    auto bricks = ReadTouchBricks("1,2,3;4,5");
    ASSERT_EQ(bricks.size(), 2u);
    EXPECT_EQ(bricks[0].hits, 3);
    // A brick without a hit count takes one hit.
    EXPECT_EQ(bricks[1].hits, 1);
}

}  // namespace
