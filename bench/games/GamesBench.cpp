// Paints each game screen at 1280 x 720 at its busiest moment. The race and
// the touch board repaint every frame, so their time is what a frame costs;
// the others repaint when their state changes.
#include "bench/GuiBenchMain.h"
#include "overlay/OverlayImpl.h"
#include "overlay/games/GameClock.h"
#include "overlay/games/TvGame.h"
#include "plugin/frame/OverlayFrame.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The moment each scene starts at, in ms. Packed timestamps are written relative to it (kNow -
// 7000 is 7 s earlier), so a scene shows the same state whatever the real clock says.
const double kNow = 1'700'000'000'000.0;

struct Scene {
    const char* kind;
    const char* phase;
    std::string packed;
};

// The timestamp comes from a double, so std::to_string writes it with six decimals:
// 1699999993000.000000. The other numbers here are ints and carry no fraction.
std::string RaceRunning()
{
    std::string s;
    const char* colours[] = {"#e11d48", "#2563eb", "#16a34a", "#f59e0b", "#9333ea", "#0891b2", "#db2777", "#65a30d"};
    for (int i = 0; i < 8; ++i)
        s += "HORSE\t" + std::to_string(i + 1) + "\tRunner " + std::to_string(i + 1) + "\t" + colours[i] + "\t" +
             std::to_string(i + 2) + "/1\t" + std::to_string(i) + "\t" + std::to_string(300 * i + 100) + "\t" +
             (i % 3 == 0 ? "\xF0\x9F\x90\x8E" : "\xF0\x9F\x90\xA2") + "\t" + std::to_string(i) + "\n";
    return s + "RACE\t" + std::to_string(kNow - 7000) + "\t16000\n";
}

std::string WheelSpinning()
{
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += "WEDGE\tPrize number " + std::to_string(i) + "\n";
    return s + "SPIN\t0\t1845\t" + std::to_string(kNow - 2000) + "\t6000\t3\n";
}

std::string BingoFull()
{
    std::string board;
    for (int i = 1; i <= 90; ++i)
        board += (i > 1 ? "," : "") + std::to_string(i);
    return "BALLS\t90\nBOARD\t" + board + "\nRECENT\t88,89,90\n";
}

// Sixty body cells on a 24-wide grid: i = 0 to 47 fill two whole rows and the last twelve end at
// "11,2;".
std::string TouchBig()
{
    std::string body;
    for (int i = 0; i < 60; ++i)
        body += std::to_string(i % 24) + "," + std::to_string(i / 24) + ";";
    return "TMODE\tsnake\t1\t42\nTGRID\t24\nTBODY\t" + body + "\nTFOOD\t20\t20\nTSTEP\t7\t400\nTVOTES\t5\t9\t2\t9\t1\n";
}

// The pound sign of the THEIR line stands in a literal of its own because a hex escape swallows
// every hex digit after it: \xA3 directly before 5,000 would take the 5 as well.
std::string BoxFinal()
{
    // Twenty boxes: eighteen opened over the last minutes (their prizes on
    // plates, struck off the board), then the player's box and the last other
    // one opened together 2.5 s ago (the player's card is up).
    std::string s = "BOXPHASE\tfinal\nPLAYER\tSam\nTHEIR\t\xC2\xA3" "5,000\n";
    for (int i = 0; i < 20; ++i) {
        const bool finalPair = i == 3 || i == 19;
        // Box 1 (i = 0) opened 60 s before kNow and box 19 (i = 18) 240 s before. An opened box's
        // PRIZE time is half a second later than its BOX time; the final pair's prizes carry 0
        // instead.
        const double opened = finalPair ? kNow - 2500 : kNow - 60000 - 10000.0 * i;
        s += "PRIZE\t\xC2\xA3" + std::to_string((i + 1) * 250) + "\t" + std::to_string(finalPair ? 0.0 : opened + 500) + "\n";
        s += "BOX\t" + std::to_string(i + 1) + "\t1\t" + (i == 3 ? "1" : "0") + "\t\xC2\xA3" +
             std::to_string((i + 1) * 250) + "\t" + std::to_string(opened) + "\n";
    }
    return s;
}

// Set-up stays outside the timed loop, and one Impl serves all iterations. The packed text never
// changes while the clock gains 16.7 ms a pass, so its timestamps age: 60 iterations move the
// scene on by about a second.
void PaintScene(benchmark::State& state, const Scene& scene)
{
    OverlayMetal::Impl impl;
    impl.device = mtl::Device::Create();
    OverlayFrame f;
    f.gameActive = true;
    f.gameKind = scene.kind;
    f.gamePhase = scene.phase;
    f.gamePacked = scene.packed;
    f.gameRemain = 12;
    double now = kNow;
    for (auto _ : state) {
        SetGameNowMs(now);
        now += 16.7;
        benchmark::DoNotOptimize(PaintTvGame(impl, f, 1280, 720));
    }
    state.counters["budget_ms"] = 16.7;
}

}  // namespace

// A benchmark may share its name with the builder of its text: the builder takes no argument and
// the benchmark takes a State, so they are overloads. The packed expression runs before PaintScene
// starts its loop and is not timed.
#define GAME_BENCH(name, kind, phase, packed)                                           \
    static void name(benchmark::State& state) { PaintScene(state, {kind, phase, packed}); } \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)

GAME_BENCH(RaceRunning, "horserace", "race", RaceRunning());
GAME_BENCH(RaceOdds, "horserace", "bets", RaceRunning());
GAME_BENCH(WheelSpinning, "wheel", "spinning", WheelSpinning());
GAME_BENCH(BingoFullBoard, "bingo", "play", BingoFull());
GAME_BENCH(TouchBoard24, "touch", "play", TouchBig());
GAME_BENCH(BoxFinalReveal, "boxes", "final", BoxFinal());
GAME_BENCH(QuizQuestion, "quiz", "reveal",
           "OPT\ta\tAlpha\t#2563eb\t5\nOPT\tb\tBeta\t#16a34a\t9\nOPT\tc\tGamma\t#f59e0b\t2\nOPT\td\tDelta\t#e11d48\t1\nCORRECT\tb\n");
GAME_BENCH(PlaceMap, "place", "reveal",
           "TRUTH\t51.5\t-0.1\nPIN\tAnn\t48.8\t2.3\t0\nPIN\tBob\t40.4\t-3.7\t0\nRANK\tAnn\t340\nRANK\tBob\t1260\n");

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
