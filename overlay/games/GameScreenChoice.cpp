/*
 * Maps a game's kind and phase to one screen through string tests tried from top to bottom, so the
 * order of the rules is part of the result. ScreenPhase supplies the phase for that choice: it
 * turns a paused game back into the step it stopped in where that step's screen can stand still.
 * Nothing here keeps state, and a kind no rule knows ends on the question screen.
 */
#include "overlay/games/GameScreenChoice.h"

GameScreen ChooseGameScreen(const std::string& kind, const std::string& phase, size_t wedgeCount) {
  if (kind == "raffle") return GameScreen::Raffle;
  if (kind == "place" && phase == "lobby") return GameScreen::PlaceLobby;
  // Has to stand above the horserace rule, which accepts whatever phase is left and would
  // otherwise swallow the race lobby.
  if (phase == "lobby" && (kind == "quiz" || kind == "bingo" || kind == "musicbingo" || kind == "horserace"))
    return GameScreen::Lobby;
  if (kind == "boxes") return GameScreen::Boxes;
  if (kind == "place") return GameScreen::Place;
  if (kind == "horserace") return GameScreen::Race;
  const bool quizLike = kind == "quiz" || kind == "bingo" || kind == "musicbingo";
  if (quizLike && phase == "teams") return GameScreen::Teams;
  if (kind == "quiz" && (phase == "board" || phase == "results")) return GameScreen::Rankings;
  if (kind == "bingo" && phase == "results") return GameScreen::BingoResults;
  if (kind == "bingo" && (phase == "play" || phase == "paused" || phase == "housewait" || phase.empty()))
    return GameScreen::BingoBoard;
  // Tested before the song rule below, because "paused" and "housewait" would pass that rule's
  // exclusions too.
  if (kind == "musicbingo" && (phase == "paused" || phase == "housewait")) return GameScreen::MusicClaim;
  if (kind == "musicbingo" && phase != "lobby" && phase != "teams" && phase != "results") return GameScreen::MusicSong;
  // A wheel without wedges falls through to the question screen.
  if (kind == "wheel" && wedgeCount > 0) return GameScreen::Wheel;
  if (kind == "touch" && phase == "intro") return GameScreen::TouchIntro;
  if (kind == "touch") return GameScreen::TouchBoard;
  return GameScreen::Question;
}

std::string ScreenPhase(const std::string& kind, const std::string& gamePhase, const std::string& step) {
  // A quiz paused in "teams" gives "teams" and keeps its team screen; a bingo game paused in
  // "play" matches no rule below and stays "paused", which still selects the bingo board.
  if (gamePhase != "paused" || step.empty() || step == "paused") return gamePhase;
  const bool lobbyKind =
      kind == "quiz" || kind == "bingo" || kind == "musicbingo" || kind == "horserace" || kind == "place";
  if (step == "lobby" && lobbyKind) return step;
  if (step == "teams" && (kind == "quiz" || kind == "bingo" || kind == "musicbingo")) return step;
  if (kind == "quiz" && (step == "board" || step == "results")) return step;
  if (kind == "horserace" && (step == "bets" || step == "race" || step == "results")) return step;
  if (kind == "touch" && step == "intro") return step;
  return gamePhase;
}

bool ScreenSkipsMainPass(GameScreen s) {
  return s == GameScreen::Raffle || s == GameScreen::PlaceLobby || s == GameScreen::Lobby || s == GameScreen::Boxes;
}

const char* GameScreenName(GameScreen s) {
  switch (s) {
    case GameScreen::Raffle: return "raffle";
    case GameScreen::PlaceLobby: return "place-lobby";
    case GameScreen::Lobby: return "lobby";
    case GameScreen::Boxes: return "boxes";
    case GameScreen::Place: return "place";
    case GameScreen::Race: return "race";
    case GameScreen::Teams: return "teams";
    case GameScreen::Rankings: return "rankings";
    case GameScreen::BingoResults: return "bingo-results";
    case GameScreen::BingoBoard: return "bingo-board";
    case GameScreen::MusicClaim: return "music-claim";
    case GameScreen::MusicSong: return "music-song";
    case GameScreen::Wheel: return "wheel";
    case GameScreen::TouchIntro: return "touch-intro";
    case GameScreen::TouchBoard: return "touch-board";
    case GameScreen::Question: return "question";
  }
  // Reached only by a value outside the enumerators.
  return "question";
}
