// Which screen the game card shows for a kind and phase.
#pragma once

#include <string>

enum class GameScreen {
  Raffle,
  PlaceLobby,
  Lobby,
  Boxes,
  Place,
  Race,
  Teams,
  Rankings,
  BingoResults,
  BingoBoard,
  MusicClaim,
  MusicSong,
  Wheel,
  TouchIntro,
  TouchBoard,
  Question,
};

// The first matching rule wins; wedgeCount is the number of WEDGE records of
// the main pass (only the wheel looks at it).
GameScreen ChooseGameScreen(const std::string& kind, const std::string& phase, size_t wedgeCount);

// The phase a screen is chosen by. While a game is paused (gamePhase
// "paused") the wall names the step it paused in (the STEP record); the
// lobby, teams, score board, race and touch intro screens then stay as they
// were, with the pause word in place of their clock. The other screens have a
// paused look of their own and are chosen by "paused".
std::string ScreenPhase(const std::string& kind, const std::string& gamePhase, const std::string& step);

// True for the screens painted before the main pass runs.
bool ScreenSkipsMainPass(GameScreen s);

const char* GameScreenName(GameScreen s);
