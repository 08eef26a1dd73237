/*
 * Turns the jumps of a board from step to step into a glide with two ends and a start time.
 * UpdateTouchSlide compares the new state's key with the stored one: an equal key leaves the slide
 * running, a new one starts a slide from where the pieces are at that moment, and a change of mode
 * places them without any slide.
 */
#include "overlay/games/TouchSlide.h"

#include "overlay/games/GamePaint.h"

#include <algorithm>
#include <cmath>

std::string TouchStepKey(const MainPass& m) {
  auto n = [](int v) { return std::to_string(v); };
  // Steps are cut to whole numbers, 12.7 to 12. The clamp keeps the cast in range, and a step that
  // is not finite counts as 0.
  const double step = std::isfinite(m.step) ? std::trunc(Clampd(m.step, -9e15, 9e15)) : 0;
  return m.tmode + "|" + m.body + "|" + n(m.leftTop) + "," + n(m.rightTop) + "," + n(m.ballCol) + "," + n(m.ballRow) +
         "," + n(m.padCol) + "," + n(m.foodCol) + "," + n(m.foodRow) + "|" +
         std::to_string(static_cast<long long>(step));
}

double TouchSlideProgress(const TouchSlideState& s, double nowMs) {
  if (s.start <= 1 || s.duration < 1) return 1;
  return Clampd((nowMs - s.start) / s.duration, 0, 1);
}

namespace {

float Current(float from, float to, double p) { return static_cast<float>(from + (to - from) * p); }

// A long jump (a wrap across the board, a reset) slides over its last cell only.
float Near(float current, float v) {
  // Going from 9 to 0, the piece starts at 1 and slides to 0. A step of one cell stays below the
  // limit and is left alone.
  if (v - current > 1.25f) return v - 1;
  if (v - current < -1.25f) return v + 1;
  return current;
}

// At 80% of a slide from 3 to 4 the piece stands at 3.8, so a new target of 5 continues from there
// without a jump back.
void Slide(float& from, float& to, float v, double p) {
  const float cur = Near(Current(from, to, p), v);
  from = cur;
  to = v;
}

}  // namespace

void UpdateTouchSlide(TouchSlideState& s, const MainPass& m, double now) {
  const std::string key = TouchStepKey(m);
  std::vector<std::pair<float, float>> cells;
  for (const TouchCell& c : ReadTouchCells(m.body))
    cells.emplace_back(static_cast<float>(c.col), static_cast<float>(c.row));
  const float left = static_cast<float>(m.leftTop), right = static_cast<float>(m.rightTop);
  const float bx = static_cast<float>(m.ballCol), by = static_cast<float>(m.ballRow);
  const float pad = static_cast<float>(m.padCol);
  const float fx = static_cast<float>(m.foodCol), fy = static_cast<float>(m.foodRow);

  const std::string prefix = m.tmode + "|";
  if (!s.has || s.key.compare(0, prefix.size(), prefix) != 0) {
    s.leftFrom = s.leftTo = left;
    s.rightFrom = s.rightTo = right;
    s.ballXFrom = s.ballXTo = bx;
    s.ballYFrom = s.ballYTo = by;
    s.padFrom = s.padTo = pad;
    s.foodXFrom = s.foodXTo = fx;
    s.foodYFrom = s.foodYTo = fy;
    s.fromCells = cells;
    s.toCells = cells;
    // Start 0 makes TouchSlideProgress report 1, so nothing moves.
    s.start = 0;
    s.duration = 1;
  } else if (s.key == key) {
    return;
  } else {
    // Progress belongs to the old slide, so it must be read before the ends and the start time are
    // replaced.
    const double p = TouchSlideProgress(s, now);
    Slide(s.leftFrom, s.leftTo, left, p);
    Slide(s.rightFrom, s.rightTo, right, p);
    Slide(s.ballXFrom, s.ballXTo, bx, p);
    Slide(s.ballYFrom, s.ballYTo, by, p);
    Slide(s.padFrom, s.padTo, pad, p);
    const float cfx = Current(s.foodXFrom, s.foodXTo, p), cfy = Current(s.foodYFrom, s.foodYTo, p);
    // Food that turns up elsewhere appears in its new cell at once; a long jump on one axis stops
    // the slide on both.
    if (std::fabs(fx - cfx) > 1.25f || std::fabs(fy - cfy) > 1.25f) {
      s.foodXFrom = fx;
      s.foodYFrom = fy;
    } else {
      s.foodXFrom = cfx;
      s.foodYFrom = cfy;
    }
    s.foodXTo = fx;
    s.foodYTo = fy;
    if (!cells.empty() && s.fromCells.size() == cells.size() && s.toCells.size() == cells.size()) {
      for (size_t i = 0; i < cells.size(); ++i) {
        const float cx = Near(Current(s.fromCells[i].first, s.toCells[i].first, p), cells[i].first);
        const float cy = Near(Current(s.fromCells[i].second, s.toCells[i].second, p), cells[i].second);
        s.fromCells[i] = {cx, cy};
      }
    } else {
      // A snake that grew or shrank cannot be paired cell by cell, so it stands on its new cells
      // at once.
      s.fromCells = cells;
    }
    s.toCells = cells;
    s.start = now;
    // A step time of 1 or less becomes 500, which also meets the minimum that TouchSlideProgress
    // asks for.
    s.duration = m.stepMs > 1 ? m.stepMs : 500;
  }
  s.key = key;
  s.has = true;
}
