/*
 * Chooses the screen of the current game, paints it and uploads it as the card texture.
 * PaintTvGame begins the canvas, draws the card, unpacks the records and then chooses twice: first
 * the screens that can do without the main pass, then the others with the wedge count from
 * ReadMainPass. Both lobby screens take their words from LobbyFor and are drawn by
 * PaintNumberedSteps. GamePaint carries the context, box and look to the painters, so it has to be
 * filled before they run.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/Canvas.h"
#include "overlay/PaintHelpers.h"
#include "overlay/games/GameClock.h"
#include "overlay/games/GameMotion.h"
#include "overlay/games/GameProbe.h"
#include "overlay/games/GameScreenChoice.h"
#include "plugin/frame/OverlayFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// Changes only A to Z, so the bytes of other UTF-8 letters pass through and the locale plays no
// part.
std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Starts from two common steps, to which a known kind adds its own; an unknown kind keeps those
// two and an empty title. When teams come next, the quiz and both bingos show teamStep as their
// last step, while a race ignores teams.
LobbyText LobbyFor(const std::string& kind, const std::string& gameTitle, const CommonPass& c) {
  LobbyText t;
  t.steps = {"Scan the QR code and open the web app", "Tap Join and put your name in"};
  const bool teams = c.lobbyNext == "teams";
  const char* teamStep = c.host ? "The host opens teams when you are in" : "Teams open when this lobby ends";
  if (kind == "quiz") {
    t.title = "A PUB QUIZ";
    t.steps.push_back(teams ? teamStep
                            : (c.host ? "The host starts the questions" : "Questions start when this lobby ends"));
  } else if (kind == "bingo") {
    // A title that merely says bingo, in whatever case, gives way to the capitals; another name is
    // kept as written.
    t.title = (!gameTitle.empty() && LowerAscii(gameTitle) != "bingo") ? gameTitle : "BINGO";
    if (c.eventClosed) {
      std::string balls = std::to_string(c.balls) + " numbers";
      if (!c.eventPack.empty()) balls += "  \xC2\xB7  " + c.eventPack;
      // A closed event replaces the whole list, because joining is no longer among the steps.
      t.steps = {"Scan the QR code and open the web app", "New registrations are closed until this event is finished",
                 balls};
    } else {
      t.steps.push_back(teams ? teamStep
                              : (c.host ? "The host starts the numbers" : "Numbers start when the lobby ends"));
    }
  } else if (kind == "musicbingo") {
    t.title = "MUSIC BINGO";
    t.steps.push_back(teams ? teamStep : (c.host ? "The host starts the songs" : "Songs start when the lobby ends"));
  } else if (kind == "horserace") {
    t.title = "A RACE";
    t.steps.push_back(c.host ? "The host opens the odds when you are in" : "Odds open next, then pick a runner");
  } else if (kind == "place") {
    t.title = "A GEO GUESSER GAME";
    if (teams) {
      t.steps.push_back(c.host ? "The host opens teams next. One pin per team" : "Teams open next. One pin per team");
    } else {
      t.steps.push_back(c.host ? "The host starts it. The photo is on phones that joined"
                               : "The photo is on phones that joined. Drag the map and drop a pin");
    }
    t.steps.push_back("The closest total distance wins");
  }
  return t;
}

// Stacks the parts from top to bottom, each starting where the one before ended, and gives the
// steps what is left. Row heights scale with the box between fixed limits: a box 300 high gets a
// heading of 21.
void PaintNumberedSteps(const GamePaint& g, const Box& b, const std::string& title,
                        const std::vector<std::string>& steps, bool host, bool nextGame, float secondsLeft) {
  QPainter* ctx = g.ctx;
  const float X = b.x, Y = b.y, Wb = b.w, Hb = b.h;
  if (Wb > 0 && Hb > 0) FillRect(ctx, b, g.look.fill);

  const float t = Clampf(0.07f * Hb, 16, 28);
  GameFitLabel(g, nextGame ? "NEXT GAME" : "GET READY", Box {X, Y, Wb, t}, GameStyle(g, 9, gamecol::Gold(), false), 9,
               0.72f * t);

  const float ts = Clampf(0.2f * Hb, 28, 72);
  const float tw = std::max(Wb - 12, 8.0f);
  const float y1 = Y + t + 2;
  GameFitLabel(g, title, Box {X + 6, y1, tw, ts}, GameStyle(g, 14, g.look.text, false), 14, 0.62f * ts);

  const float ss = Clampf(0.1f * Hb, 18, 40);
  const float y2 = y1 + ts;
  Col orange = gamecol::Orange();
  orange.a = g.look.text.a;
  GameFitLabel(g, host ? "IS ABOUT TO START" : "IS STARTING", Box {X + 6, y2, tw, ss}, GameStyle(g, 12, orange, false),
               12, 0.7f * ss);

  const float bottom = Y + Hb - 2;
  float y = y2 + ss + 4;
  const float len = std::min(0.28f * Wb, 120.0f);
  StrokeLine(ctx, X + (Wb - len) / 2, y, X + (Wb + len) / 2, y, gamecol::Orange(120), 2);
  y += 10;

  // Without clock text the row takes no height and the steps move up.
  if (const std::string clock = ClockText(g, secondsLeft); !clock.empty()) {
    const float cs = Clampf(0.16f * (bottom - y), 16, 36);
    GameFitLabel(g, clock, Box {X, y, Wb, cs}, GameStyle(g, 10, gamecol::Amber(), false), 10, 0.78f * cs);
    y += cs + 8;
  }

  const size_t n = steps.size();
  const float avail = bottom - y;
  if (n == 0 || avail < 18) return;
  const float nf = static_cast<float>(n);
  const float gap = std::min(0.03f * avail, 8.0f);
  // Rows share the room evenly up to 52. With 200 available and three steps the gap is 6 and the
  // even share 62.7, so the rows get 52, use 168 in all and start 3.8 lower, which is 12% of the
  // spare 32.
  float rh = std::min(52.0f, (avail - (nf - 1) * gap) / nf);
  // Such a low row is sized as if there were no gaps; the limit to bottom in the loop keeps the
  // last rows inside the box.
  if (rh < 16) rh = avail / nf;
  const float used = (nf - 1) * gap + nf * rh;
  float r = used < avail ? y + 0.12f * (avail - used) : y;
  if (r + 12 > bottom) return;
  for (size_t i = 0; i < n; ++i) {
    const float hh = std::min(bottom - r, rh);
    const float rx = X + 0.04f * Wb, rw = 0.92f * Wb;
    if (rw >= 1 && hh >= 1)
      FillRoundExact(ctx, Box {rx, r, rw, hh},
                     std::max(std::min(0.45f * std::min(hh, rw), std::min(0.35f * hh, 12.0f)), 4.0f),
                     gamecol::White(36));
    const float d = std::max(0.62f * hh, 12.0f);
    const float bx = rx + 0.16f * hh, by = r + (hh - d) / 2;
    FillEllipse(ctx, Box {bx, by, d, d}, gamecol::Orange());
    GameFitLabel(g, std::to_string(i + 1), Box {bx, by, d, d}, GameStyle(g, 8, ColBytes(20, 16, 12), false), 8,
                 0.55f * d);
    const float sx = bx + d + 8;
    const float sw = std::max(rx + rw - (bx + d) - 14, 8.0f);
    GameFitLabel(g, steps[i], Box {sx, r, sw, hh}, GameStyle(g, 9, g.look.text, true, false), 9,
                 std::min(0.42f * hh, 22.0f));
    r += hh + gap;
    // Steps that no longer have 12 left are dropped, so nothing is painted past the box.
    if (r + 12 > bottom) break;
  }
}

bool UploadGameCard(OverlayMetal::Impl& impl, Canvas& canvas) {
  // The probe's copy is taken after the flush and before the upload, so it exists even when the
  // upload fails.
  if (GameProbe* p = CurrentGameProbe()) {
    if (p->keepImage && canvas.img) {
      canvas.Flush();
      p->image = canvas.img->copy();
    }
  }
  return UploadCanvas(impl.device.get(), impl.gameTex, canvas, false);
}

bool PaintTvGame(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h) {
  impl.clockShown = false;
  impl.clockHold = false;

  Canvas canvas;
  if (!canvas.Begin(w, h, true)) return false;

  GamePaint g;
  g.ctx = canvas.ctx.get();
  g.canvas = &canvas;
  g.w = w;
  g.h = h;
  g.nowMs = GameNowMs();
  g.look = LookFor(frame);

  const float W = static_cast<float>(w) - 16, H = static_cast<float>(h) - 16;
  const Box card {8, 8, W, H};
  if (W >= 1 && H >= 1) FillRound(g.ctx, card, g.look.radius, g.look.fill);
  StrokeThemeCard(g.ctx, card, g.look, AccentFor("game", frame.colors), false, true);

  // The padding is 4% of the shorter side but at least 10, and the content box keeps a size of at
  // least 8 on a tiny canvas.
  const float pad = std::max(0.04f * std::min(W, H), 10.0f);
  g.box = Box {8 + pad, 8 + pad, std::max(W - 2 * pad, 8.0f), std::max(H - 2 * pad, 8.0f)};

  g.look = LookFor(frame);
  const PackedRecords recs = SplitPacked(frame.gamePacked);
  const CommonPass common = ReadCommonPass(recs);

  // A paused game keeps the screen of the step it paused in.
  const std::string phase = ScreenPhase(frame.gameKind, frame.gamePhase, common.step);
  // The caller's frame is const, so a pause works on a copy with the phase replaced. The copy is
  // declared out here because f refers to it until the function ends.
  OverlayFrame kept;
  if (phase != frame.gamePhase) {
    kept = frame;
    kept.gamePhase = phase;
    g.paused = true;
  }
  const OverlayFrame& f = g.paused ? kept : frame;

  // The screens that need no main pass.
  const GameScreen early = ChooseGameScreen(f.gameKind, f.gamePhase, 0);
  switch (early) {
    case GameScreen::Raffle: PaintRaffle(g, impl, f, recs, common); return UploadGameCard(impl, canvas);
    case GameScreen::PlaceLobby: {
      impl.animating = true;
      // The countdown works from the deadline and anchor kept in impl as well as the frame's
      // remaining time; the plain lobby below passes the frame's value straight on.
      const double shown = PlaceCountdown(impl.clockDeadlineMs, impl.clockAnchorSec, f.gameRemain, g.nowMs);
      LobbyText t = LobbyFor(f.gameKind, f.gameTitle, common);
      PaintNumberedSteps(g, g.box, t.title, t.steps, common.host, false, static_cast<float>(shown));
      return UploadGameCard(impl, canvas);
    }
    case GameScreen::Lobby: {
      LobbyText t = LobbyFor(f.gameKind, f.gameTitle, common);
      PaintNumberedSteps(g, g.box, t.title, t.steps, common.host, common.eventClosed, f.gameRemain);
      return UploadGameCard(impl, canvas);
    }
    // This painter is handed the canvas and its result is returned directly, without
    // UploadGameCard.
    case GameScreen::Boxes: return PaintOpenTheBox(impl, f, canvas, g.box, recs, g.look, w, h);
    default: break;
  }

  const MainPass m = ReadMainPass(recs, f.gamePlayers);
  switch (ChooseGameScreen(f.gameKind, f.gamePhase, m.wedges.size())) {
    case GameScreen::Place: PaintPlace(g, impl, f, m); break;
    case GameScreen::Race: PaintRace(g, impl, f, m); break;
    case GameScreen::Teams: PaintTeams(g, f, m); break;
    case GameScreen::Rankings: PaintRankings(g, f, m); break;
    case GameScreen::BingoResults: PaintBingoResults(g, f, m); break;
    case GameScreen::BingoBoard: PaintBingoBoard(g, f, m, common); break;
    case GameScreen::MusicClaim: PaintMusicClaim(g, f, m); break;
    case GameScreen::MusicSong: PaintMusicSong(g, f, m); break;
    case GameScreen::Wheel: PaintWheel(g, f, m); break;
    case GameScreen::TouchIntro: PaintTouchIntro(g, f, m, common); break;
    case GameScreen::TouchBoard: PaintTouchBoard(g, impl, f, m); break;
    // A screen without a case of its own falls back to the question.
    default: PaintQuestion(g, f, m); break;
  }
  return UploadGameCard(impl, canvas);
}
