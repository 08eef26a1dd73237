// The frame composer: decides what is on screen, repaints the cards whose
// cache key changed and records every quad of the frame, back to front.
// Painter thread only.
#pragma once

#include <string>

#include "overlay/DrawTypes.h"
#include "overlay/OverlayMetal.h"

struct OverlayFrame;
struct GpuTex;

// What the composer works out at the start of a paint and hands to the card
// steps (all in output pixels unless noted).
struct ComposerPass {
  int W = 0, H = 0;          // painted output size
  Box chatBox, joinBox, heroBox, reactBox, tippersBox;
  bool chatVisible = false;
  bool gameShown = false;
  bool featuredVisible = false;
  bool heroShown = false;
  bool voteShown = false;
  float v = 0;               // featured/vote split while the vote shows, else 0
  Box heroPart;              // featured card's part of the featured box
  Box votePart;              // vote card's part of the featured box
  float dt = 1.0f / 60;      // effect step, seconds
  double nowMs = 0;          // system clock, ms since the epoch
};

// Test seams: when set, DrawAll calls these in place of the game card and
// stat card painters (tests watch the composer's repaint decisions).
struct ComposerSeams {
  bool (*paintGame)(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h) = nullptr;
  bool (*paintStat)(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h, bool reactions,
                    GpuTex& slot) = nullptr;
};
extern ComposerSeams* gComposerSeams;

// Composes one frame (capture mode must be on: see PainterMain).
void DrawAll(OverlayMetal::Impl& impl, int w, int h, const OverlayFrame& frame);

// Records the filled part of a timer bar: seven flat quads coloured by the
// fraction left.
void DrawTimerFill(OverlayMetal::Impl& impl, float x, float y, float w, float h, int viewW, int viewH,
                   float fraction, float alpha);
// Timer colour at fraction f (0..1): green, amber, orange, red stops.
Col HeroTimerColor(float f);

// Canvas size rule: box rounded, at least minW x minH, the longer side at most
// `cap` (0: no cap), then each side at least 8.
void CardCanvasSize(const Box& box, int minW, int minH, int cap, int* w, int* h);
// Rounds halves away from zero.
int RoundHalfAway(double v);
// Applies the "UI" records of a packed game state to gUi (after a reset).
void ApplyUiRecords(const std::string& gamePacked);
// System clock, ms since the epoch.
double EpochMs();
