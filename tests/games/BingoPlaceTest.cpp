/*
 * Paints bingo, music bingo and place cards from hand-written record texts and checks the words,
 * text colours and pixels that come out. A test sets kind, phase and records, paints, then asks
 * the fixture's probe which texts were drawn, or reads a pixel of the painted image. Each new Set
 * replaces the earlier records, and a later Paint drops the texts of the one before, so checks
 * belong right after their own Paint. Many inputs leave fields empty or out of range on purpose,
 * to pin down the fallback the card shows.
 */
#include "CardFixture.h"

namespace {

using BingoCard = CardFixture;
using PlaceCard = CardFixture;

TEST_F(BingoCard, BoardMarksOnlyValidCalledNumbers)
{
    // The called list mixes one number the test looks up, 5, with an empty entry and with 95 and
    // 0, which lie outside 1 to 90. RECENT has a gap too: "12,,5" must come out as "12   5", with
    // nothing in place of the empty entry.
    Set("bingo", "play", "BALLS\t60\nBOARD\t5,,95,0,12\nRECENT\t12,,5\n");
    f.gameHeadline = "12";
    ASSERT_TRUE(Paint());
    int cells = 0;
    // These point into probe.texts, so they hold only until the next Paint clears that list.
    const GameTextCall* five = nullptr;
    const GameTextCall* six = nullptr;
    for (const auto& t : probe.texts) {
        // Board cells are told apart from other texts by shape and place: a square box to the
        // right of x = 400. Without this, the 5 or 12 of another text could be taken for a cell.
        if (t.box.x > 400 && t.box.w == t.box.h) {
            ++cells;
            if (t.text == "5")
                five = &t;
            if (t.text == "6")
                six = &t;
        }
    }
    EXPECT_EQ(cells, 90);  // 60 balls read as 90: 10 x 9
    ASSERT_NE(five, nullptr);
    ASSERT_NE(six, nullptr);
    EXPECT_TRUE(Same(five->col, 20, 20, 24));
    EXPECT_FALSE(Same(six->col, 20, 20, 24));
    // Marked cell gold, unmarked pale, probed near the cell corner (away from the digits).
    EXPECT_TRUE(Near(At(five->box.x + 5, five->box.y + 5), 229, 189, 22, 25));
    // The tolerance is wide here because the check is negated: the unmarked cell must differ from
    // gold by more than 60 in at least one channel.
    EXPECT_FALSE(Near(At(six->box.x + 5, six->box.y + 5), 229, 189, 22, 60));
    EXPECT_TRUE(Shows("Called"));
    EXPECT_TRUE(Shows("12   5"));
    EXPECT_TRUE(Shows("12"));
}

TEST_F(BingoCard, LayoutsClaimsAndAnnouncements)
{
    // 75 is an accepted board size, unlike the 60 above, so the numbers stop at 75 and no 76 is
    // drawn.
    Set("bingo", "play", "BALLS\t75\n");
    f.gameHeadline = "B12";
    Paint();
    EXPECT_FLOAT_EQ(probe.Find("B12")->size, 28);
    EXPECT_NE(probe.Find("75"), nullptr);
    EXPECT_EQ(probe.Find("76"), nullptr);
    // No records are passed, which also drops the BALLS line set before. The board falls back to
    // 90 numbers, so "90" shows again.
    Set("bingo", "paused");
    Paint();
    EXPECT_TRUE(Shows("Paused for Claim Check"));
    EXPECT_TRUE(Shows("90"));
    Set("bingo", "play", "ANNOUNCE\tLine won!\n");
    Paint();
    EXPECT_TRUE(Shows("Line won!"));
    EXPECT_FALSE(Shows("Called"));
    // The first winner has neither name nor second field and must still give a line, "Ticket
    // winner". Ann is named, but her second field, "Tenner", must not appear on the card.
    Set("bingo", "results", "WIN\t\t\nWIN\tAnn\tTenner\n");
    Paint();
    EXPECT_TRUE(Shows("Thanks for playing"));
    EXPECT_TRUE(Shows("Bingo"));
    EXPECT_TRUE(Shows("Ticket winner"));
    EXPECT_TRUE(Shows("Ann"));
    EXPECT_FALSE(probe.Has("Tenner"));
}

TEST_F(BingoCard, MusicBingoSongScreenAndNotice)
{
    // Seconds left are rounded up, so 12.2 reads "13s" while a whole 3 stays "3s". The second PAST
    // record has no band, so its line is the bare title without the dash.
    Set("musicbingo", "play",
        "NOW\tDancing Queen\tABBA\nPROG\t4\t20\nCLIPLEFT\t12.2\nBREAKLEFT\t3\nPAST\tSong A\tBand\nPAST\tSong B\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("Dancing Queen"));
    EXPECT_TRUE(Shows("ABBA"));
    EXPECT_TRUE(Shows("Songs  4 / 20"));
    EXPECT_TRUE(Shows("Clip 13s   \xC2\xB7   Break 3s"));
    EXPECT_TRUE(Shows("Song A  \xE2\x80\x94  Band"));
    EXPECT_TRUE(Shows("Song B"));
    EXPECT_TRUE(Shows("MUSIC BINGO"));
    // The song is sent along with the pause, yet its title must stay off the card while a claim is
    // checked.
    Set("musicbingo", "housewait", "NOW\tX\n");
    Paint();
    EXPECT_TRUE(Shows("Paused for Claim Check"));
    EXPECT_FALSE(Shows("X"));
    Set("musicbingo", "play", "ANNOUNCE\tFull house check\n");
    Paint();
    EXPECT_TRUE(Shows("Full house check"));
    EXPECT_FALSE(Shows("Now playing"));
}

TEST_F(PlaceCard, RankingDistancesAndNoPin)
{
    // Distances are in kilometres and change form with size: 0.4 gives "400 m", 0.0001 is a tenth
    // of a metre but shows as "1 m", 9.96 keeps one decimal as "10.0 km", and 10.4 drops it as "10
    // km". Ed's total of 25000 is not printed as a distance; his line reads "No pin" followed by
    // his third field, 12 km.
    Set("place", "results",
        "RANK\tAnn\t0.4\nRANK\tBob\t0.0001\nRANK\tCy\t9.96\nRANK\tDi\t10.4\nRANK\tEd\t25000\t12\nCREDIT\tJo\n"
        "ROUND\t2\t5\nPLAYERS\t9\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(Shows("Closest overall"));
    EXPECT_TRUE(Shows("Players - 9    Place 2 of 5"));
    EXPECT_TRUE(Shows("400 m"));
    EXPECT_TRUE(Shows("1 m"));
    EXPECT_TRUE(Shows("10.0 km"));
    EXPECT_TRUE(Shows("10 km"));
    EXPECT_TRUE(Shows("No pin  12 km"));
    EXPECT_TRUE(Shows("1  Ann"));
    EXPECT_TRUE(Same(probe.Find("1  Ann")->col, 255, 209, 102));
    EXPECT_TRUE(Shows("Photo: Jo"));
    std::string many;
    for (int i = 0; i < 11; ++i)
        many += "RANK\tP" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\n";
    // Eleven players are ranked but the list ends at eight: index 7 is shown as "8  P7", and the
    // ninth line is left out.
    Set("place", "reveal", many);
    Paint();
    EXPECT_TRUE(Shows("8  P7"));
    EXPECT_FALSE(Shows("9  P8"));
}

TEST_F(PlaceCard, PausedStepsTitlesAndGuessScreen)
{
    Set("place", "paused", "PLACEPHASE\treveal\nROUND\t1\t3\nPINNED\t2\t4\n");
    Paint();
    EXPECT_TRUE(Shows("Paused"));
    EXPECT_TRUE(Shows("Players - 0    Place 1 of 3"));
    // Empty first fields fall back: the round becomes 1 of 3 and the pins 0 of 4. The negative
    // player count set next is shown as 0.
    Set("place", "guess", "ROUND\t\t3\nPINNED\t\t4\nCREDIT\tAlex\n");
    f.gamePlayers = -3;
    Paint();
    EXPECT_TRUE(Shows("Where is this?"));
    EXPECT_TRUE(Shows("Players - 0    Place 1 of 3    Pins 0 / 4"));
    EXPECT_TRUE(Shows("Photo loading"));
    EXPECT_TRUE(Shows("Drop a pin on your phone"));
    EXPECT_TRUE(Shows("Photo: Alex"));
    Set("place", "loading");
    Paint();
    EXPECT_TRUE(Shows("Finding places. This Mac needs the internet."));
}

TEST_F(PlaceCard, PinsAndTruthOnTheMap)
{
    // No world image in the test's data folder: the pins use the whole map box.
    Set("place", "reveal", "TRUTH\t0\t0\nPIN\tAnn\t0\t90\t0\nPIN\t\t45\t-90\t0\n");
    ASSERT_TRUE(Paint());
    EXPECT_TRUE(impl.animating);
    // Each PIN record gets its own easing entry, including the second one, which has no name.
    EXPECT_EQ(impl.pinEases.size(), 2u);
    const GameTextCall* tag = probe.Find("Ann");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(Same(tag->col, 255, 244, 230));
    // The map ground shows at its corner; the truth pin's head sits above the map's centre.
    const GameTextCall* title = probe.Find("How far away");
    ASSERT_NE(title, nullptr);
    // The exact pin positions are not fixed here. Every second pixel is sampled until both colours
    // have turned up somewhere on the card, so moving the map box does not break the test.
    bool green = false, orange = false;
    for (int yy = 0; yy < 720 && !(green && orange); yy += 2) {
        for (int xx = 0; xx < 1280; xx += 2) {
            QColor c = At(xx, yy);
            green = green || Near(c, 34, 197, 94, 6);
            orange = orange || Near(c, 255, 122, 24, 6);
        }
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(orange);
}

}  // namespace
