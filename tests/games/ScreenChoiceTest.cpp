/*
 * Two table-driven tests pin down which game screen is drawn for a game's kind, phase and wedge
 * count. The first hands these three values straight to ChooseGameScreen. The second sends kind,
 * phase and the step a game paused in through ScreenPhase first, and passes the result on as the
 * phase with no wedges. The rows share no state, and a failing row reports its inputs and the
 * screen it got while the rest still run.
 */
#include "overlay/games/GameScreenChoice.h"

#include <gtest/gtest.h>

namespace {

// Some rows pin which rule goes first. A raffle in "teams" stays Raffle, and boxes in "lobby" stay
// Boxes, so those kinds must be settled before the shared lobby and teams rules are tried.
TEST(ChooseGameScreen, FirstMatchingRuleWins)
{
    // Question is what remains when no other rule fits: an unknown kind, an empty one, and "Quiz"
    // with a capital, since kinds are matched by exact case.
    struct {
        const char* kind;
        const char* phase;
        // Decides the wheel rows: "spinning" with 2 wedges gives Wheel, with 0 it gives Question,
        // and a single wedge is enough.
        size_t wedges;
        GameScreen want;
    } cases[] = {
        {"raffle", "lobby", 0, GameScreen::Raffle},
        {"raffle", "teams", 3, GameScreen::Raffle},
        {"place", "lobby", 0, GameScreen::PlaceLobby},
        {"place", "teams", 0, GameScreen::Place},
        {"place", "guess", 0, GameScreen::Place},
        {"quiz", "lobby", 0, GameScreen::Lobby},
        {"bingo", "lobby", 0, GameScreen::Lobby},
        {"musicbingo", "lobby", 0, GameScreen::Lobby},
        {"horserace", "lobby", 0, GameScreen::Lobby},
        {"horserace", "bets", 0, GameScreen::Race},
        {"horserace", "teams", 0, GameScreen::Race},
        {"boxes", "lobby", 0, GameScreen::Boxes},
        {"boxes", "paused", 0, GameScreen::Boxes},
        {"quiz", "teams", 0, GameScreen::Teams},
        {"bingo", "teams", 0, GameScreen::Teams},
        {"musicbingo", "teams", 0, GameScreen::Teams},
        {"quiz", "board", 0, GameScreen::Rankings},
        {"quiz", "results", 0, GameScreen::Rankings},
        {"quiz", "question", 0, GameScreen::Question},
        {"quiz", "reveal", 0, GameScreen::Question},
        {"bingo", "results", 0, GameScreen::BingoResults},
        {"bingo", "play", 0, GameScreen::BingoBoard},
        {"bingo", "paused", 0, GameScreen::BingoBoard},
        {"bingo", "housewait", 0, GameScreen::BingoBoard},
        {"bingo", "", 0, GameScreen::BingoBoard},
        {"bingo", "ready", 0, GameScreen::Question},
        {"musicbingo", "paused", 0, GameScreen::MusicClaim},
        {"musicbingo", "housewait", 0, GameScreen::MusicClaim},
        {"musicbingo", "play", 0, GameScreen::MusicSong},
        {"musicbingo", "", 0, GameScreen::MusicSong},
        {"musicbingo", "results", 0, GameScreen::Question},
        {"wheel", "spinning", 2, GameScreen::Wheel},
        {"wheel", "lobby", 1, GameScreen::Wheel},
        {"wheel", "spinning", 0, GameScreen::Question},
        {"touch", "intro", 0, GameScreen::TouchIntro},
        {"touch", "lobby", 0, GameScreen::TouchBoard},
        {"touch", "play", 0, GameScreen::TouchBoard},
        {"Quiz", "lobby", 0, GameScreen::Question},
        {"", "", 0, GameScreen::Question},
        {"darts", "lobby", 0, GameScreen::Question},
    };
    // The chooser is called again in the message only to name the screen, which gtest evaluates
    // just for a failing row.
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseGameScreen(c.kind, c.phase, c.wedges), c.want)
            << c.kind << "/" << c.phase << " gave " << GameScreenName(ChooseGameScreen(c.kind, c.phase, c.wedges));
    }
}

}  // namespace

namespace {

// A paused game names the step it paused in; the screens that have no paused
// look of their own stay as they were.
TEST(ScreenPhase, APausedGameKeepsTheScreenOfItsStep)
{
    // The step counts only while the phase is "paused". Music bingo paused in "play" must give
    // MusicClaim, although "play" itself gives MusicSong, so the step can't simply replace the
    // phase for every kind.
    struct {
        const char* kind;
        const char* phase;
        const char* step;
        GameScreen want;
    } cases[] = {
        {"horserace", "paused", "lobby", GameScreen::Lobby},
        {"horserace", "paused", "bets", GameScreen::Race},
        {"quiz", "paused", "lobby", GameScreen::Lobby},
        {"quiz", "paused", "teams", GameScreen::Teams},
        {"quiz", "paused", "board", GameScreen::Rankings},
        {"quiz", "paused", "question", GameScreen::Question},  // the question screen's own "Paused"
        {"bingo", "paused", "lobby", GameScreen::Lobby},
        {"bingo", "paused", "play", GameScreen::BingoBoard},
        {"musicbingo", "paused", "teams", GameScreen::Teams},
        {"musicbingo", "paused", "play", GameScreen::MusicClaim},
        {"place", "paused", "lobby", GameScreen::PlaceLobby},
        {"place", "paused", "guess", GameScreen::Place},  // PLACEPHASE draws the step
        {"touch", "paused", "intro", GameScreen::TouchIntro},
        {"touch", "paused", "play", GameScreen::TouchBoard},
        {"boxes", "paused", "join", GameScreen::Boxes},
        {"quiz", "question", "lobby", GameScreen::Question},  // not paused: the phase holds
        {"horserace", "paused", "", GameScreen::Race},        // no step sent
    };
    for (const auto& c : cases) {
        const GameScreen got = ChooseGameScreen(c.kind, ScreenPhase(c.kind, c.phase, c.step), 0);
        EXPECT_EQ(got, c.want) << c.kind << "/" << c.phase << "/" << c.step << " gave " << GameScreenName(got);
    }
}

}  // namespace
