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

// True for the screens painted before the main pass runs.
bool ScreenSkipsMainPass(GameScreen s);

const char* GameScreenName(GameScreen s);
