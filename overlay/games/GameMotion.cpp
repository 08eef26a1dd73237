/*
 * Computes the motion, ranking and distance texts of the game screens from plain numbers. RaceTime
 * yields the 0 to 1 scale that RunnerPosition works on, while WheelEase, WheelRotation and
 * WedgeUnderPointer form the chain from spin progress to angle to wedge. PlaceCountdown is the
 * exception to pure calculation: it updates the deadline and anchor its caller keeps between
 * calls.
 */
#include "overlay/games/GameMotion.h"

#include <algorithm>
#include <climits>
#include <cstdio>

double RaceTime(double nowMs, double startMs, double lengthMs, const std::string& q) {
  if (q == "race" && lengthMs > 1) return std::clamp((nowMs - startMs) / lengthMs, 0.0, 1.0);
  return 1.0;
}

double RunnerPosition(double t, int k, int n, double s) {
  // The finishing moment runs from 0.72 for k = 0 to 1 for the last runner; with n = 5, k = 2
  // arrives at 0.86.
  const double a = n >= 2 ? 0.72 + 0.28 * k / (n - 1) : 0.72;
  const double base = a > 0 ? std::min(1.0, t / a) : 1.0;
  // The first wobble fades in at the start and out at the end, and the second vanishes where base
  // is 0 or 1.
  double p = base + std::sin(t * (0.7 * s + 9) + s) * 0.09 * (1 - t) * (1 - t) * std::min(1.0, t / 0.06) +
             std::sin(M_PI * base) * 0.05 * std::sin(1.7 * s + 2.4 * t);
  if (t <= 0.001) p = 0;
  p = std::min(1.0, p);
  // Once past its finishing moment a runner is pinned to the line, since the first wobble could
  // still pull it back.
  if (a <= t) p = 1;
  p = std::max(0.0, p);
  if (!std::isfinite(p)) p = 0;
  return p;
}

std::string RacePlaceText(int position) {
  if (position <= 0) return "Winner";
  if (position == 1) return "2nd Place";
  if (position == 2) return "3rd Place";
  return std::to_string(static_cast<long long>(position) + 1) + "th Place";
}

double WheelEase(double u) {
  if (!(u > 0)) return 0;
  if (u >= 1) return 1;
  if (u < 0.82) return 0.9 * u / 0.82;
  // Both pieces meet at 0.9 when u = 0.82, so the wheel does not jump. At u = 0.91, v is 0.5 and
  // the result is 0.9875.
  double v = (u - 0.82) / 0.18;
  return 0.9 + 0.1 * (1 - (1 - v) * (1 - v) * (1 - v));
}

double WheelRotation(double a0, double a1, double e) {
  double a = a0 + (a1 - a0) * e;
  if (!std::isfinite(a)) return 0;
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which must wrap to 0.
  if (r >= 360) r = 0;
  return r;
}

int WedgeUnderPointer(double rho, int n) {
  if (n < 1) return 0;
  // The pointer sits at 270 degrees. With no rotation and 8 wedges of 45 degrees, 270 / 45 selects
  // wedge 6.
  double d = std::fmod(270 - rho, 360.0);
  if (d < 0) d += 360;
  if (!std::isfinite(d)) d = 0;
  double alpha = 360.0 / n;
  double idx = std::floor(d / alpha);
  if (idx < 0) idx = 0;
  if (idx > n - 1) idx = n - 1;
  return static_cast<int>(idx);
}

double WrapLongitude(double lon) {
  if (!std::isfinite(lon)) return 0;
  if (lon >= -180 && lon <= 180) return lon;
  // Shifting by 180 wraps within one turn: 190 becomes 370, then 10, then -170.
  double r = std::fmod(lon + 180, 360.0);
  if (r < 0) r += 360;
  return r - 180;
}

namespace {
long long RoundAway(double v) {
  double r = std::round(v);  // halves away from zero
  // The limits apply before the cast, because converting an out-of-range double is undefined.
  if (r > static_cast<double>(LLONG_MAX / 2)) return LLONG_MAX / 2;
  if (r < static_cast<double>(LLONG_MIN / 2)) return LLONG_MIN / 2;
  return static_cast<long long>(r);
}
}  // namespace

std::string PlaceDistanceText(double v) {
  char buf[64];
  if (v < 1)
    std::snprintf(buf, sizeof buf, "%lld m", std::max(1LL, RoundAway(1000 * v)));
  else if (v < 10)
    std::snprintf(buf, sizeof buf, "%.1f km", v);
  else
    std::snprintf(buf, sizeof buf, "%lld km", RoundAway(v));
  return buf;
}

double PlaceCountdown(double& deadlineMs, float& anchorSec, double r, double nowMs) {
  // The negated test also catches NaN; resetting the anchor makes the next countdown start afresh.
  if (!(r > 0.05)) {
    anchorSec = -1;
    return 0;
  }
  double local = (deadlineMs - nowMs) / 1000.0;
  // Small differences keep the local countdown smooth between updates. If r still says 10 after
  // 200 ms, local is 9.8 and stays in use; a gap above 0.45 s restarts from r.
  if (anchorSec < 0 || std::fabs(local - r) > 0.45) {
    anchorSec = static_cast<float>(r);
    deadlineMs = nowMs + 1000.0 * r;
    return r;
  }
  return std::max(0.0, local);
}

std::vector<int> RankPlaces(const std::vector<int>& scores, int offset) {
  std::vector<int> places(scores.size());
  for (size_t i = 0; i < scores.size(); ++i) {
    // Only neighbours are compared, so equal scores must be adjacent. With offset 0, {9, 7, 7, 4}
    // gives places 1, 2, 2, 4.
    if (i > 0 && scores[i] == scores[i - 1])
      places[i] = places[i - 1];
    else
      places[i] = offset + static_cast<int>(i) + 1;
  }
  return places;
}
