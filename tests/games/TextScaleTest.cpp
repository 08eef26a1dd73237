// A larger TV text size never takes a line off a game screen: every text a
// screen sets is still set whole in its box, shrunk or wrapped to fit, and
// none comes out smaller than at a smaller text size.
#include "CardFixture.h"

#include "overlay/TextStyle.h"

#include <map>
#include <utility>

namespace {

// The name labels failures and is also part of the key under which text sizes are remembered, so
// two cases must not share one.
struct ScreenCase {
    const char* name;
    const char* kind;
    const char* phase;
    // Records end with a newline and their fields are split by tabs; empty fields still hold their
    // place.
    std::string packed;
    // Goes into f.gameRemain; cases that leave it out get 0.
    float remain = 0;
};

// Times inside the packed text are counted from now, so the list is built afresh for each round
// from the fixture's clock.
std::vector<ScreenCase> Screens(double now)
{
    const std::string t = std::to_string(static_cast<long long>(now));
    // The pound sign's bytes stand in a literal of their own because a hex escape swallows every
    // hex digit after it: written in one piece, the 1 of the first prize would join the escape.
    const std::string boxes = "PLAYER\tSamira Al-Rashid\nTIMING\t1600\t1400\t\n"
                              "PRIZE\t\xC2\xA3" "1\t\t0\t0\nPRIZE\t\xC2\xA3" "5\t\t0\t1\nPRIZE\t\xC2\xA3" "500\t\t1\t2\n"
                              "PRIZE\tA weekend in Paris\t\t1\t3\n"
                              "BOX\t1\t0\t0\t\t0\nBOX\t2\t0\t1\t\t0\nBOX\t3\t0\t0\t\t0\nBOX\t4\t0\t0\t\t0\n";
    // Ends 8000 ms from now out of 15000, so 7000 ms, just under half, have already run. The cast
    // drops the six decimals that to_string writes for a double.
    const std::string clock = "CLOCK\t" + std::to_string(static_cast<long long>(now + 8000)) + "\t15000\n";
    const std::string runners = "HORSE\t1\tThunder Bolt\t#E11D48\t2/1\t0\t1500\t\xF0\x9F\x90\x8E\t3\n"
                                "HORSE\t2\tMidnight Star\t#2563EB\t3/1\t1\t800\t\xF0\x9F\x90\x8E\t1\n"
                                "HORSE\t3\tDash\t#EAB308\t9/1\t2\t300\t\xF0\x9F\x90\x8E\t0\n";
    return {
        {"quiz lobby", "quiz", "lobby", "", 95},
        {"bingo lobby", "bingo", "lobby", "HOST\n", 40},
        {"quiz question", "quiz", "question",
         "OPT\ta\tParis\t#2563EB\t-1\nOPT\tb\tRome\t#E11D48\t-1\nOPT\tc\tMadrid\t#16A34A\t-1\nOPT\td\tLisbon\t#EAB308\t-1\n"
         "RULE\tOne answer per team\n",
         12},
        {"quiz board", "quiz", "board", "ROUND\t2\t5\nSCORE\tAnn\t10\nSCORE\tBob\t8\nSCORE\tCy\t7\nRWIN\tAnn\n"},
        {"quiz teams", "quiz", "teams", "TEAM\tThe Owls\t3\t0\nTEAM\tQuiz Foxes\t2\t4\n", 60},
        {"bingo board", "bingo", "play", "BALLS\t90\nBOARD\t5,12,33,47,90\nRECENT\t12,5,33\n"},
        {"bingo claim", "bingo", "paused", "BALLS\t90\nBOARD\t5,12\nCLAIMDETAIL\tAnn \xC2\xB7 1 line \xC2\xB7 card checked\n"},
        {"bingo results", "bingo", "results", "WIN\tAnn\tTenner\nWIN\tBob\tA bottle of wine\n"},
        {"music song", "musicbingo", "play",
         "NOW\tDancing Queen\tABBA\nPROG\t4\t20\nCLIPLEFT\t12.2\nBREAKLEFT\t3\nPAST\tSong A\tBand\nPAST\tSong B\tBand B\n"},
        {"music claim", "musicbingo", "paused", "CLAIMDETAIL\tAnn \xC2\xB7 full house\n"},
        {"raffle", "raffle", "show", "RAFFLE\tshow\t0\nTICKET\t17\t#1e3a8a\tBLUE 17\nCOUNTS\t40\t12\n"},
        {"race bets", "horserace", "bets", runners, 30},
        {"race results", "horserace", "results", runners + "RACE\t" + std::to_string(static_cast<long long>(now - 20000)) + "\t10000\tresults\n"},
        {"wheel", "wheel", "results", "WEDGE\tFish and chips\nWEDGE\tA round of drinks\nWEDGE\tHat\nSPIN\t0\t-90\t0\t0\t1\n"},
        {"place guess", "place", "guess", "ROUND\t1\t3\nPINNED\t2\t4\nCREDIT\tAlex\n", 20},
        {"place results", "place", "results", "RANK\tAnn\t0.4\nRANK\tBob\t12.5\nROUND\t3\t3\nPLAYERS\t4\n"},
        {"touch intro", "touch", "intro", "TMODE\tsnake\n", 10},
        {"touch score", "touch", "score", "TMODE\tbreak\t1\t40\t\t\t0\nTBREAK\t12\t4\t3\t6\t5\t1\n"},
        {"box join", "boxes", "join", boxes + "BOXPHASE\tjoin\n"},
        {"box play", "boxes", "play", boxes + "BOXPHASE\tplay\n" + clock},
        {"box swap", "boxes", "play", boxes + "BOXPHASE\tswap\n" + clock},
        {"box offer", "boxes", "play", boxes + "BOXPHASE\toffer\nOFFER\t\xC2\xA3" "250 and a bottle\n" + clock},
        {"box taken", "boxes", "play", boxes + "BOXPHASE\ttaken\nWON\t\xC2\xA3" "250\n"},
        {"box paused", "boxes", "paused", boxes + "BOXPHASE\tdealwait\n"},
    };
}

using TextScaleCard = CardFixture;

// Each screen is painted at rising text scales on two card sizes. Two records are read after a
// paint: the probe's calls tell whether a text was set whole in its box, and the drawn text log
// gives its pixel size, which is held against the size at the scale before.
TEST_F(TextScaleCard, EveryLineStaysWholeAndNoneShrinksAtALargerTextSize)
{
    // Both are 16:9, but the second has only 0.625 of the width and height, so large text runs out
    // of room sooner there.
    struct Size {
        int w, h;
    } sizes[] = {{1280, 720}, {800, 450}};
    // The size each text was set at, by screen, card size and the text's
    // place among the texts the screen sets with the same words.
    using TextKey = std::pair<std::string, int>;
    // The outer key is the screen and card width, such as "quiz lobby on 1280"; the inner key is
    // the words with a running number.
    std::map<std::string, std::map<TextKey, float>> before;
    std::vector<DrawnText> drawn;
    // Must stay in rising order, because each scale is compared with the one before it. At 1.0
    // nothing is remembered yet, so only the check for whole texts applies.
    for (float scale : {1.0f, 1.5f, 2.0f, 3.0f, 4.0f}) {
        for (const Size& sz : sizes) {
            for (const ScreenCase& c : Screens(now)) {
                Set(c.kind, c.phase, c.packed);
                f.gameRemain = c.remain;
                f.gameTitle = "Tuesday Pub Night";
                // Only the quiz question gets a headline, long enough to need wrapping. The
                // std::string casts make this compare the words; two const char pointers would
                // compare addresses.
                f.gameHeadline = std::string(c.kind) == "quiz" && std::string(c.phase) == "question"
                                     ? "Which city has the oldest underground railway in the world?"
                                     : "";
                g_tvTextScale = scale;
                drawn.clear();
                SetDrawnTextLog(&drawn);
                const bool painted = Paint(sz.w, sz.h);
                // Log and scale are put back before the ASSERT below, which leaves the test at
                // once when it fails. Otherwise later tests would paint at this scale and log into
                // a vector that no longer exists.
                SetDrawnTextLog(nullptr);
                g_tvTextScale = 1;
                ASSERT_TRUE(painted) << c.name;
                // Without this, a screen that sets no text at all would pass the loop below
                // unchecked.
                EXPECT_FALSE(probe.texts.empty()) << c.name;
                for (const GameTextCall& call : probe.texts)
                    EXPECT_TRUE(call.whole) << c.name << " at " << scale * 100 << " % on " << sz.w << "x" << sz.h
                                            << ": \"" << call.text << "\" in " << call.box.w << "x" << call.box.h;
                const std::string screen = std::string(c.name) + " on " + std::to_string(sz.w);
                // Hides the fixture's clock of the same name until this case ends. Screens(now) in
                // the loop head lies outside this scope and still reads the clock.
                std::map<TextKey, float> now;
                std::map<std::string, int> seen;
                for (const DrawnText& d : drawn) {
                    const std::string text = d.text.toStdString();
                    // The counter starts at 0 for new words, so a text drawn three times gets the
                    // keys 0, 1 and 2 and each copy is compared with its own counterpart.
                    now[{text, seen[text]++}] = d.px;
                }
                for (const auto& [key, px] : before[screen]) {
                    const auto it = now.find(key);
                    // A text without a counterpart under the same words and number has no size to
                    // compare, so it is passed over.
                    if (it == now.end()) continue;
                    // Leaves 2 % for rounding: a text set at 100 px before may now be 99 px, but
                    // not 97.
                    EXPECT_GE(it->second, 0.98f * px)
                        << c.name << " on " << sz.w << "x" << sz.h << ": \"" << key.first << "\" is set at "
                        << it->second << " px at " << scale * 100 << " %, " << px << " px at a smaller size";
                }
                // Replaces the old sizes, so 3.0 is measured against 2.0 and not against 1.0.
                before[screen] = std::move(now);
            }
        }
    }
}

}  // namespace
