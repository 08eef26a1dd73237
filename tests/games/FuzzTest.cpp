// Random packed texts for every kind and phase: every paint must end, and end
// soon, whatever the fields hold.
#include "CardFixture.h"

#include <chrono>
#include <random>

namespace {

// Kinds and phases are crossed in full, so games also get phases that belong to others. The empty
// strings stand for a kind or phase that was not sent.
const char* const kKinds[] = {"quiz", "bingo", "musicbingo", "raffle", "place", "horserace",
                              "wheel", "touch", "boxes", "darts", ""};
const char* const kPhases[] = {"lobby", "teams", "question", "reveal", "ready", "board", "results",
                               "play", "housewait", "paused", "intro", "score", "loading", "guess",
                               "bets", "race", "spinning", "offer", "final", "draw", "show", ""};
// Tags are drawn without regard to the kind being painted, so a card also meets records meant for
// other games.
const char* const kTags[] = {"UI", "HOST", "EVENTCLOSED", "EVENTPACK", "LOBBYNEXT", "BALLS", "RAFFLE", "COUNTS",
                             "CLOCK", "TICKET", "CALLED", "BOX", "PRIZE", "TIMING", "BOXPHASE", "PLAYER", "OFFER",
                             "WON", "THEIR", "TEAM", "SCORE", "RWIN", "ROUND", "RULE", "OPT", "CORRECT", "BOARD",
                             "RECENT", "ANNOUNCE", "CLAIMDETAIL", "PLAYERS", "WIN", "WEDGE", "SPIN", "NOW", "SONG",
                             "PAST", "PROG", "CLIPLEFT", "BREAKLEFT", "HORSE", "RACE", "TRUTH", "PIN", "RANK",
                             "CREDIT", "PLACEPHASE", "PINNED", "TMODE", "TVOTES", "TGRID", "TFOOD", "TBODY", "TSTEP",
                             "TBRICK", "TPONG", "TBREAK"};

// Six times in ten the field is one of the odd values, two in ten a whole number within five
// million of zero, and two in ten up to 40 printable characters. None of these holds a tab or line
// end, so a field cannot split its record.
std::string RandomField(std::mt19937& rng)
{
    // Values at the edges of parsing: the limits of a 32-bit integer, a number too big for 64
    // bits, doubles near overflow, nan and inf, broken colours, and lists with empty entries. The
    // pound sign is a literal of its own because the digit after it would otherwise be read as
    // part of the hex escape.
    static const char* const kOdd[] = {"", "0", "1", "-1", "2147483647", "-2147483648", "99999999999999999999",
                                       "1e308", "-1e308", "nan", "inf", "#FF7A18", "#zzzzzz", "#12", "hold",
                                       "snake", "pong", "break", "catch", "dodge", "results", "race", "teams",
                                       "0,0;1,1;", ";;;", "3,4,5;6,7", "1,2,3,,,", "-5", "0.0001", "-0.5",
                                       "\xF0\x9F\x90\x8E", "\xF0\x9F\x90\xA2", "\xC2\xA3" "1,000", "x,y",
                                       "1000000", "-1000000", "1700000000000"};
    std::uniform_int_distribution<int> pick(0, 9);
    int k = pick(rng);
    if (k < 6)
        return kOdd[std::uniform_int_distribution<size_t>(0, std::size(kOdd) - 1)(rng)];
    if (k < 8)
        return std::to_string(std::uniform_int_distribution<long long>(-5000000, 5000000)(rng));
    std::string s(std::uniform_int_distribution<int>(0, 40)(rng), 'a');
    for (char& c : s)
        c = static_cast<char>(std::uniform_int_distribution<int>(32, 126)(rng));
    return s;
}

std::string RandomPacked(std::mt19937& rng)
{
    std::string out;
    const int records = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int r = 0; r < records; ++r) {
        out += kTags[std::uniform_int_distribution<size_t>(0, std::size(kTags) - 1)(rng)];
        // The field count ignores what the tag needs, so records arrive too short as well as too
        // long, and some are a bare tag.
        const int fields = std::uniform_int_distribution<int>(0, 9)(rng);
        for (int i = 0; i < fields; ++i)
            out += "\t" + RandomField(rng);
        // About one record in six ends in "\r\n", so a stray carriage return reaches the last
        // field too.
        out += std::uniform_int_distribution<int>(0, 5)(rng) == 0 ? "\r\n" : "\n";
    }
    return out;
}

using GameCardFuzz = CardFixture;

TEST_F(GameCardFuzz, RandomPackedStatesAlwaysPaint)
{
    // The fixed seed gives the same texts on each run with the same standard library, so a failure
    // can be repeated. Changing the order or number of random draws changes every later case.
    std::mt19937 rng(20261217);
    const std::pair<int, int> sizes[] = {{1280, 720}, {120, 80}, {320, 900}, {8, 8}};
    for (const char* kind : kKinds) {
        for (const char* phase : kPhases) {
            for (int round = 0; round < 3; ++round) {
                Set(kind, phase, RandomPacked(rng));
                f.gameRemain = std::uniform_real_distribution<float>(-5, 5000)(rng);
                f.gamePlayers = std::uniform_int_distribution<int>(-5, 500)(rng);
                f.gameTitle = RandomField(rng);
                f.gameHeadline = RandomField(rng);
                // The size follows the round and the first byte of the kind. "quiz" starts with
                // 113, which is odd, so it gets sizes 1, 2 and 3; "bingo" starts with 98 and gets
                // 0, 1 and 2. The empty kind reads its terminating zero and counts as even.
                const auto [w, h] = sizes[static_cast<size_t>(round + (kind[0] % 2)) % std::size(sizes)];
                // Time jumps up to 100 seconds either way, so clocks and easings kept in impl also
                // see it run backwards.
                now += std::uniform_real_distribution<double>(-100000, 100000)(rng);
                const auto t0 = std::chrono::steady_clock::now();
                // The result is not checked, since this test is only about the paint coming to an
                // end in time.
                Paint(w, h);
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                // A generous ceiling: a stuck loop, not a slow machine, fails this.
                EXPECT_LT(ms, 5000.0) << kind << "/" << phase << "\n" << f.gamePacked;
            }
        }
    }
}

TEST_F(GameCardFuzz, AbsurdValuesStayBounded)
{
    // Each row is kind, phase and records, aimed at one calculation: map positions and spin times
    // near the double limit, where a further multiplication gives infinity; a winner index of 99
    // with a single wedge; lane 99 with one runner; a grid as large as an int can hold; brick
    // sizes in the billions; and texts of hundreds or thousands of characters.
    const std::string cases[][3] = {
        {"place", "reveal", "TRUTH\t1e308\t-1e308\nPIN\tA\t1e300\t-1e300\t0\nRANK\tA\t1e300\t-1e300\n"},
        {"wheel", "spinning", "WEDGE\ta\nSPIN\t-1e308\t1e308\t0\t1e308\t99\n"},
        {"horserace", "race", "HORSE\t99\tA\t#fff\t1\t2147483647\t-2147483648\nRACE\t-1e308\t1e-300\n"},
        {"quiz", "teams", "TEAM\tA\t2147483647\t0\nTEAM\tB\t-2147483648\t-5\n"},
        {"touch", "play", "TGRID\t2147483647\nTBODY\t2147483647,-2147483648\nTSTEP\t1e308\t1e308\n"},
        {"touch", "play", "TMODE\tbreak\nTBREAK\t2000000000\t-2000000000\t2000000000\t1\t1\nTBRICK\t1,1,1;2,2,2\n"},
        {"boxes", "final", "TIMING\t1e308\t1e308\nBOX\t1\t1\t1\tx\t1e308\nPRIZE\t9" + std::string(400, '9') + "\t1e308\n"},
        {"raffle", "show", "TICKET\t1\t#fff\t" + std::string(5000, 'W') + "\nCOUNTS\t1\t1\t2147483647\t-1\n"},
    };
    for (const auto& c : cases) {
        Set(c[0], c[1], c[2]);
        // Unlike the random test, this one paints at the full 1280 by 720 and demands success:
        // absurd values must still give a card, not a refusal.
        EXPECT_TRUE(Paint()) << c[0];
    }
}

}  // namespace
