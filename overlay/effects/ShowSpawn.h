// Spawn program of the show looks and bursts. Internal to the show effects;
// declared here so the tests can drive single spawners.
#pragma once

#include "overlay/effects/ShowAccess.h"

struct OverlayFrame;

struct SpawnCtx {
  OverlayMetal::Impl& impl;
  float W = 0, H = 0, m = 0;  // effect layer size and min(W, H)
  float dt = 0;
  Box hero;                    // featured box, effect-layer pixels
  bool hot = false;
  float featuredAge = 0, duration = 0, pulse = 1;
};

SpawnCtx MakeSpawnCtx(OverlayMetal::Impl& impl, const OverlayFrame& frame, int W, int H, float dt,
                      Box hero, bool hot);

// Rate R (per second) shaped by the featured message's hold: fades out over
// the last third of the hold (at most its last 0.95 s) and stops after it.
float ShowSpawnRate(float R, float featuredAge, float duration);

// Particles owed to a continuous spawn of base rate R in this step (0 to 24);
// the fraction carries over in the slot's accumulator.
int SpawnOwed(SpawnCtx& c, int slot, float R);
// True once per show for a slot's start-of-show spawn.
bool SpawnStart(SpawnCtx& c, int slot);

// Runs every step of the program that the look and bursts ask for.
void RunSpawnProgram(SpawnCtx& c, int look, bool tipBurst, bool venueBurst);

// Appends one particle; the particle, or null when the list is full.
FxBit* AddBit(OverlayMetal::Impl& impl, float x, float y, float vx, float vy, float w, float h,
              float life, int kind, int r, int g, int b);

void SpawnRockets(SpawnCtx& c, int n, bool newYear);
void SpawnBirthday(SpawnCtx& c, int n, bool fromLeft);
void SpawnLove(SpawnCtx& c, int n);
void SpawnFire(SpawnCtx& c, int n);
void SpawnLightning(SpawnCtx& c, int n);
void SpawnCongrats(SpawnCtx& c, int n);
void SpawnRain(SpawnCtx& c, int n);
void SpawnSparkles(SpawnCtx& c, int n, bool wedding);
void SpawnHappy(SpawnCtx& c, int n, bool fromLeft);
void SpawnParty(SpawnCtx& c, int n);
void SpawnKiss(SpawnCtx& c, int n);
void SpawnWedding(SpawnCtx& c, int n);
void SpawnJackpot(SpawnCtx& c, int n);
void SpawnAnthem(SpawnCtx& c, int n);
void SpawnBalloons(SpawnCtx& c, int n);
void SpawnPetals(SpawnCtx& c, int n);
void SpawnNeon(SpawnCtx& c, int n);
void SpawnRoses(SpawnCtx& c, int n);
void SpawnChampagne(SpawnCtx& c, int n);
void SpawnGalaxy(SpawnCtx& c, int n);
void SpawnCrown(SpawnCtx& c, int n);
void SpawnGlitter(SpawnCtx& c, int n);
void SpawnWave(SpawnCtx& c, int n);
void SpawnLargeSnow(SpawnCtx& c, int n);
void SpawnSmallSnow(SpawnCtx& c, int n);
void SpawnDrips(SpawnCtx& c, int n);
void SpawnRings(SpawnCtx& c, int n);
void SpawnBubbles(SpawnCtx& c, int n);

void SpawnChristmasSet(SpawnCtx& c);
void SpawnHalloweenSet(SpawnCtx& c);
void SpawnNewYearSet(SpawnCtx& c);
void SpawnSummerSet(SpawnCtx& c);
void SpawnRiders(SpawnCtx& c);
void SpawnRainbowSet(SpawnCtx& c);
void SpawnChaseSet(SpawnCtx& c);
void SpawnDiscoSet(SpawnCtx& c);
void SpawnShotsSet(SpawnCtx& c);
void SpawnHomeSet(SpawnCtx& c);
