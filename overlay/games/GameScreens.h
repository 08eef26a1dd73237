// The screens of the game card. Each paints into the content box of the card
// that PaintTvGame has framed; PaintTvGame uploads the canvas afterwards.
#pragma once

#include "overlay/OverlayImpl.h"
#include "overlay/UiWords.h"
#include "overlay/games/GamePaint.h"
#include "overlay/games/GameRecords.h"
#include "overlay/games/TvGame.h"

#include <string>
#include <vector>

struct OverlayFrame;

// The open-the-box card: paints, uploads into the game texture and returns the
// upload's result.
bool PaintOpenTheBox(OverlayMetal::Impl& impl, const OverlayFrame& frame, Canvas& canvas, const Box& box,
                     const PackedRecords& records, const ThemeLook& look, int w, int h);

// The lobby card of the join steps.
void PaintNumberedSteps(const GamePaint& g, const Box& box, const std::string& title,
                        const std::vector<std::string>& steps, bool host, bool nextGame, float secondsLeft);

// Title and steps of a lobby (kinds quiz, bingo, musicbingo, horserace, place).
struct LobbyText {
  std::string title;
  std::vector<std::string> steps;
};
LobbyText LobbyFor(const std::string& kind, const std::string& gameTitle, const CommonPass& common);

// Flushes the card, hands it to an attached probe and uploads it into the
// game texture slot.
bool UploadGameCard(OverlayMetal::Impl& impl, Canvas& canvas);

void PaintRaffle(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const PackedRecords& recs,
                 const CommonPass& common);
void PaintTeams(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintQuestion(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintRankings(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintBingoBoard(const GamePaint& g, const OverlayFrame& f, const MainPass& m, const CommonPass& common);
void PaintBingoResults(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintMusicClaim(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintMusicSong(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintPlace(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const MainPass& m);
void PaintRace(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const MainPass& m);
void PaintWheel(const GamePaint& g, const OverlayFrame& f, const MainPass& m);
void PaintTouchIntro(const GamePaint& g, const OverlayFrame& f, const MainPass& m, const CommonPass& common);
void PaintTouchBoard(GamePaint& g, OverlayMetal::Impl& impl, const OverlayFrame& f, const MainPass& m);

// The ink (dark or light) that reads on a raffle ticket or tile colour.
Col RaffleInk(const Col& colour);

// One runner face: a disc in the colour with the emoji mirrored inside it,
// recoloured to the disc colour when tint is set.
void DrawRaceFace(QPainter* ctx, const std::string& emoji, const Box& box, const Col& colour, bool tint);
