/*
 * Moves every particle one time step according to its kind. MoveFx ages a copy of each particle,
 * applies the shared velocity and spin, then the rules of its kind, and writes the copy back.
 * Rockets and riders have their own movers, which also add new particles. Several kinds reuse
 * fields such as vx, vy, spin and variant for other values, so a field's meaning must be checked
 * per kind before changing it. Dead particles stay in the list for the caller to remove.
 */
#include "overlay/effects/ShowMotion.h"

#include <algorithm>
#include <cmath>

#include "overlay/effects/FxRandom.h"
#include "overlay/effects/ShowSpawn.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// Scales both components by the same factor, so the direction is kept.
void CapSpeed(FxBit& p, float cap) {
  float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
  if (speed > cap && speed > 0) {
    float k = cap / speed;
    p.vx *= k;
    p.vy *= k;
  }
}

void WrapWide(FxBit& p, float W) {
  if (p.x > W + 120.0f)
    p.x = -120.0f;
  else if (p.x < -120.0f)
    p.x = W + 120.0f;
}

// Index of the nearest particle of `kind` to (x, y) farther than `minDist`,
// or -1.
long Nearest(const std::vector<FxBit>& list, int kind, float x, float y, float minDist) {
  long best = -1;
  float bestD2 = 0;
  for (size_t j = 0; j < list.size(); ++j) {
    const FxBit& o = list[j];
    if (o.kind != kind) continue;
    float dx = o.x - x, dy = o.y - y;
    float d2 = dx * dx + dy * dy;
    // A minDist of zero or less turns this test off, so even a particle at the very same spot can
    // be chosen.
    if (minDist > 0 && d2 <= minDist * minDist) continue;
    if (best < 0 || d2 < bestD2) {
      best = static_cast<long>(j);
      bestD2 = d2;
    }
  }
  return best;
}

// A firework rocket bursts into sparks of its pattern and one flash.
void Burst(OverlayMetal::Impl& impl, const FxBit& rocket) {
  // The second modulo keeps a negative variant in range: -1 becomes pattern 4.
  const int pattern = ((rocket.variant % 5) + 5) % 5;
  const int n = pattern == 2 ? 22 : pattern == 4 ? 12 : 28;
  const float size = pattern == 4 ? 4.2f : 2.6f;
  const float life = pattern == 1 ? 1.65f : 1.05f;
  const int sparkVariant = (pattern == 1 || pattern == 3) ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    float theta, speed;
    switch (pattern) {
      case 1: theta = i / float(n) * kTwoPi; speed = 130.0f * (0.45f + 0.55f * FxRand()); break;
      case 2: theta = i / float(n) * kTwoPi; speed = 175.0f; break;
      // A fan instead of a full circle, from -2.55 to -0.45 radians, which points upward because y
      // grows downward. Dividing by n - 1 puts a spark on both ends, while the full circles divide
      // by n so that the first and last do not coincide.
      case 3: theta = i / float(n - 1) * 2.1f - 2.55f; speed = 210.0f * (0.45f + 0.55f * FxRand()); break;
      case 4: theta = i / float(n) * kTwoPi; speed = 250.0f; break;
      default: theta = i / float(n) * kTwoPi; speed = 175.0f * (0.45f + 0.55f * FxRand()); break;
    }
    bool white = i % 6 == 0;
    FxBit* s = AddBit(impl, rocket.x, rocket.y, speed * std::cos(theta), speed * std::sin(theta), size,
                      size, life, 47, white ? 255 : rocket.r, white ? 255 : rocket.g,
                      white ? 255 : rocket.b);
    // No bit means the list took no more, so the rest of the burst and its flash are dropped. The
    // pointer is used only until the next AddBit, which may move the list's storage.
    if (!s) return;
    s->spin = 0;
    s->angle = theta;
    s->variant = sparkVariant;
  }
  float flash = pattern == 2 ? 10.0f : 22.0f;
  FxBit* f = AddBit(impl, rocket.x, rocket.y, 0, 0, flash, flash, 0.18f, 47, 255, 255, 255);
  if (!f) return;
  f->variant = 3;
  f->angle = 0;
  f->spin = 0;
}

void MoveRocket(OverlayMetal::Impl& impl, FxBit& p, float age, float dt) {
  p.vy += 60.0f * dt;
  p.x += p.vx * dt;
  p.y += p.vy * dt;
  // A rocket's spin holds the height at which it bursts, not a rotation. It also bursts when its
  // life runs out first.
  if (p.y <= p.spin || p.life <= 0.0f) {
    Burst(impl, p);
    p.life = 0.0f;
    return;
  }
  // True in the step that crosses a multiple of 0.045 s, which gives an even trail at different
  // frame rates: at 60 frames a second, about every third frame.
  if (dt > 0 && std::fmod(age, 0.045f) < dt) {
    FxBit* t = AddBit(impl, p.x, p.y + 12.0f, (FxRand() - 0.5f) * 10.0f, 30.0f, 2.4f, 2.4f, 0.32f, 47,
                      255, 170, 50);
    if (t) {
      t->variant = 2;
      t->angle = 0;
      t->spin = 0;
    }
  }
}

void MoveRider(OverlayMetal::Impl& impl, FxBit& p, size_t index, float age, float W, float H,
               float dt) {
  // For a rider, vx is the turning speed and vy scales the size of the ellipse. The position is
  // worked out anew from the age, so no error builds up over time.
  float theta = p.angle + age * p.vx;
  p.x = 0.5f * W + 0.4f * W * p.vy * std::cos(theta);
  p.y = 0.52f * H + 0.32f * H * p.vy * std::sin(theta);
  // The sign of the sideways speed along the ellipse, so the rider faces the way it travels: 1 to
  // the right, -1 to the left.
  p.spin = (-std::sin(theta) * p.vx >= 0.0f) ? 1.0f : -1.0f;
  if (p.x > W + 40.0f)
    p.x = -40.0f;
  else if (p.x < -40.0f)
    p.x = W + 40.0f;
  if (!(dt > 0.0f && dt < 0.25f)) return;
  // The index shifts each rider's timer by 0.37 s, so riders do not all shoot together. Life falls
  // steadily, so each test below passes about once per period, 0.95 s for shots and 0.16 s for
  // dust.
  float q = static_cast<float>(index + 1) * 0.37f + p.life;
  if (std::fmod(q, 0.95f) < dt) {
    float vx = (280.0f + 60.0f * FxRand()) * p.spin;
    float v = 80.0f + 40.0f * FxRand();
    // Shots go toward the middle height: up from the lower half, down from the upper.
    float vy = p.y > 0.5f * H ? -v : v;
    FxBit* s = AddBit(impl, p.x + 0.35f * p.w * p.spin, p.y - 0.28f * p.w, vx, vy, 18.0f, 3.0f, 0.48f,
                      21, 255, 220, 90);
    if (s) {
      s->spin = 0;
      s->angle = std::atan2(s->vy, s->vx);
    }
  }
  if (std::fmod(q, 0.16f) < dt) {
    FxBit* d = AddBit(impl, p.x, p.y + 0.22f * p.w, -16.0f * p.spin, 0.0f, 7.0f, 7.0f, 0.4f, 25, 170,
                      130, 80);
    if (d) {
      d->angle = 0;
      d->spin = 0;
    }
  }
}

// Random pushes change the velocity, which is then capped. At an edge the particle is put back
// inside and its speed is made to point inward with fabs, so it cannot flip back and forth there.
void Wander(FxBit& p, float ax, float ay, float cap, float W, float H, float dt) {
  p.vx += (FxRand() - 0.5f) * ax * dt;
  p.vy += (FxRand() - 0.5f) * ay * dt;
  CapSpeed(p, cap);
  float e = 0.38f * p.w;
  if (p.x < e) {
    p.x = e;
    p.vx = std::fabs(p.vx);
  } else if (p.x > W - e) {
    p.x = W - e;
    p.vx = -std::fabs(p.vx);
  }
  if (p.y < e) {
    p.y = e;
    p.vy = std::fabs(p.vy);
  } else if (p.y > H - e) {
    p.y = H - e;
    p.vy = -std::fabs(p.vy);
  }
}

}  // namespace

void MoveFx(OverlayMetal::Impl& impl, size_t count, float W, float H, float dt) {
  std::vector<FxBit>& list = FxList(impl);
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    // Work on a copy: the spawns below may append to the list.
    FxBit p = list[i];
    p.life -= dt;
    const float age = std::max(0.0f, p.life0 - p.life);
    // Gives each particle its own offset for the sine terms below, so that neighbours do not sway
    // in step.
    const float phase = p.angle * 57.29578f;

    if (p.kind == 46) {
      MoveRocket(impl, p, age, dt);
      list[i] = p;
      continue;
    }
    if (p.kind == 20) {
      MoveRider(impl, p, i, age, W, H, dt);
      list[i] = p;
      continue;
    }

    const float x0 = p.x;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    if (p.kind != 39) p.angle += p.spin * dt;

    switch (p.kind) {
      case 0:
        p.vy += 820.0f * dt;
        p.vx = (p.vx + std::sin(phase + 11.0f * age) * 90.0f * dt) * (1.0f - 0.18f * dt);
        break;
      case 40: {
        p.vy += 780.0f * dt;
        p.vx *= (1.0f - 0.18f * dt);
        // Each landing keeps 42% of the fall speed, so 500 down becomes 210 up. Variant counts the
        // landings: starting from 0, the third one cuts the remaining life to 0.32 s.
        float floor = H - 0.55f * p.h;
        if (p.y > floor) {
          p.y = floor;
          p.vy = -0.42f * std::fabs(p.vy);
          p.vx *= 0.78f;
          if (p.variant >= 2) p.life = std::min(p.life, 0.32f);
          p.variant += 1;
        }
        break;
      }
      case 1:
      case 43: {
        float s = p.kind == 1 ? 58.0f : 42.0f;
        // Upward is negative, so min sets a slowest climb of 28 pixels a second while the particle
        // keeps speeding up.
        p.vy = std::min(-28.0f, p.vy - 78.0f * dt);
        p.vx = (p.vx + std::sin(phase + 1.7f * age) * s * dt) * (1.0f - 0.22f * dt);
        p.angle += std::sin(2.1f * age) * 0.174533f * dt;
        break;
      }
      case 37:
        p.vy = std::min(-16.0f, p.vy - 42.0f * dt);
        p.vx = (p.vx + std::sin(phase + 1.7f * age) * 58.0f * dt) * (1.0f - 0.22f * dt);
        p.angle += std::sin(2.1f * age) * 0.174533f * dt;
        break;
      case 8:
        // Replaces the angle from the shared spin with a rocking of at most 7 degrees.
        p.angle = std::sin(0.01f * p.x + 1.5f * age) * 0.122173f;
        break;
      case 10:
        p.vx += std::sin(1.3f * age) * 22.0f * dt;
        if (p.y < 0.06f * H) {
          p.y = 0.06f * H;
          p.vy = std::fabs(p.vy);
        }
        if (p.y > 0.7f * H) {
          p.y = 0.7f * H;
          p.vy = -std::fabs(p.vy);
        }
        WrapWide(p, W);
        break;
      case 6:
      case 12:
      case 13:
      case 16:
        WrapWide(p, W);
        break;
      case 19:
        if (p.x > W + p.w)
          p.x = -p.w;
        else if (p.x < -p.w)
          p.x = W + p.w;
        break;
      case 14:
        p.vy += 480.0f * dt;
        if (p.y >= 0.9f * H) {
          p.y = 0.9f * H;
          p.kind = 15;
          // On reaching 90% of the height the particle becomes kind 15, wide and flat. Life and
          // life0 are both reset, so that FxFade counts its new second from the start.
          p.life = p.life0 = 1.0f;
          p.vy = 0;
          p.w *= 2.0f;
          p.h *= 0.4f;
        }
        break;
      case 22:
        p.vy += 28.0f * dt;
        if (p.y > 0.86f * H) {
          p.y = 0.86f * H;
          p.vy = -0.2f * std::fabs(p.vy);
        }
        break;
      case 25:
        p.w *= (1.0f + 1.1f * dt);
        p.h = p.w;
        break;
      case 30:
        p.vy -= 70.0f * dt;
        p.vx = (p.vx + std::sin(phase + 9.0f * age) * 50.0f * dt) * (1.0f - 0.35f * dt);
        p.w *= (1.0f - 0.35f * dt);
        p.h *= (1.0f + 0.45f * dt);
        break;
      case 31:
        // Here min limits the fall to 22 pixels a second, which is reached almost at once.
        p.vy = std::min(22.0f, p.vy + 210.0f * dt);
        p.vx *= (1.0f - 0.18f * dt);
        break;
      case 32:
      case 33:
        p.vy += 420.0f * dt;
        p.vx = (p.vx + std::sin(phase + 6.0f * age) * 40.0f * dt) * (1.0f - 0.12f * dt);
        break;
      case 34:
      case 36: {
        float g = p.kind == 34 ? 12.0f : 8.0f;
        float a = p.kind == 34 ? 8.0f : 18.0f;
        p.vy += g * dt;
        p.vx *= (1.0f - 0.04f * dt);
        // The bobbing is added to the position and not to the speed, so it does not build up.
        p.y += std::sin(phase + 2.4f * age) * a * dt;
        break;
      }
      case 35:
      case 41:
      case 42:
        Wander(p, 70.0f, 70.0f, 0.22f * W, W, H, dt);
        break;
      case 44:
        Wander(p, 20.0f, 14.0f, 0.08f * W, W, H, dt);
        break;
      case 39:
        // For kind 39, vx is the growth in size per second, so the shared sideways move is undone.
        p.x = x0;
        p.w += p.vx * dt;
        p.h = p.w;
        break;
      case 47: {
        // Variants as set by the rocket code: 1 for heavier sparks that drop faster, 2 for the
        // rocket's trail, 3 for the flash, which keeps its angle. The others turn to face their
        // flight.
        float g = p.variant == 1 ? 280.0f : p.variant == 2 ? 20.0f : 48.0f;
        p.vy += g * dt;
        p.vx *= (1.0f - 0.15f * dt);
        if (p.variant != 3) p.angle = std::atan2(p.vy, p.vx);
        break;
      }
      case 48: {
        p.vx += (FxRand() - 0.5f) * 160.0f * dt;
        p.vy += (FxRand() - 0.5f) * 160.0f * dt;
        // Kind 48 flees the nearest kind 49. The minimum distance of 1 keeps d above zero for the
        // divisions below.
        long j = Nearest(list, 49, p.x, p.y, 1.0f);
        if (j >= 0) {
          float dx = p.x - list[j].x, dy = p.y - list[j].y;
          float d = std::sqrt(dx * dx + dy * dy);
          float ux = dx / d, uy = dy / d;
          if (d < 170.0f) {
            float push = (d < 52.0f ? 1600.0f : 620.0f) * dt;
            p.vx += ux * push;
            p.vy += uy * push;
          }
          if (d < 38.0f) {
            p.vx += ux * 480.0f;
            p.vy += uy * 480.0f;
          }
        }
        CapSpeed(p, 0.28f * W);
        break;
      }
      case 49: {
        long j = Nearest(list, 48, p.x, p.y, -1.0f);
        if (j >= 0) {
          const FxBit& t = list[j];
          // Kind 49 aims where its target will be in 0.18 s: at 200 pixels a second that is 36
          // pixels ahead. The floor of 8 under d avoids a division by zero on contact and softens
          // the pull close by.
          float ex = t.x + 0.18f * t.vx - p.x;
          float ey = t.y + 0.18f * t.vy - p.y;
          float d = std::max(8.0f, std::sqrt(ex * ex + ey * ey));
          p.vx += ex / d * 980.0f * dt;
          p.vy += ey / d * 980.0f * dt;
        }
        p.vx += std::sin(7.0f * age) * 40.0f * dt;
        CapSpeed(p, 0.42f * W);
        break;
      }
      default:
        break;
    }
    // Stored by index, because a reference taken before the spawns could point into storage the
    // list has given up.
    list[i] = p;
  }
}
