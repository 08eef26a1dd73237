// Live reactions and top tippers cards, and the rising fire over hot messages.
#include "overlay/cards/StatCards.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/GpuTex.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// The integer at text[i]: blanks, an optional sign, then digits (none: 0).
long long ReadInt(const std::string& t, size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  long long v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    // Growth stops once the value reaches 10^12, so it stays below 10^13 and cannot overflow.
    // Further digits are still skipped.
    if (v < 1000000000000LL) v = v * 10 + (t[i] - '0');
    ++i;
  }
  return neg ? -v : v;
}

// Adds to an existing row or appends a new one, so rows stay in the order first seen, which later
// decides ties.
void AddTo(std::vector<std::pair<std::string, long long>>* rows, const std::string& label, long long n) {
  for (auto& r : *rows)
    if (r.first == label) {
      r.second += n;
      return;
    }
  rows->emplace_back(label, n);
}

// The flame of a burst as a picture, set once per size and text scale: a
// colour glyph is decoded from its font's bitmap each time it is set, so
// every flame draws this picture instead, at its place and strength. The
// picture has the flame's margin on every side.
const QImage& FlamePicture(float v, float margin) {
  struct Entry {
    float v, scale;
    QImage img;
  };
  // The returned reference points into this list, and a later call may erase or move entries. Use
  // the picture before asking for another.
  thread_local std::vector<Entry> pictures;  // painter threads only
  for (const Entry& e : pictures)
    if (e.v == v && e.scale == g_tvTextScale) return e.img;
  // At most eight pictures are kept; the one added first goes, however recently it was used.
  if (pictures.size() >= 8) pictures.erase(pictures.begin());
  // Room for the flame plus its margin on both sides: v = 28 with margin 18 makes 64 pixels.
  const int side = static_cast<int>(std::ceil(v + 2 * margin));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  img.setDotsPerMeterX(2835);  // a point is a pixel, as on the canvases
  img.setDotsPerMeterY(2835);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    TextStyle st;
    // The requested size shrinks as the text scale grows: v = 28 asks for 25.76 at scale 1 and
    // 12.88 at scale 2. That is why the scale is part of the entry's match.
    st.size = 0.92f * v / std::clamp(g_tvTextScale, 0.25f, 4.0f);
    st.lineHeight = 1.2f;
    st.wrap = false;
    st.centred = true;
    st.middle = true;
    st.font = "Apple Color Emoji";
    st.col = Col{1, 1, 1, 1};
    DrawText(&p, QString::fromUtf8("🔥"), Box{margin, margin, v, v}, st, false);
  }
  pictures.push_back(Entry{v, g_tvTextScale, std::move(img)});
  return pictures.back().img;
}

}  // namespace

// Sums reactions per emoji or tips per name over the feed and returns up to six rows, largest
// first. Labels are ready for display, and PaintStatCard relies on the exact form of the tip
// label.
std::vector<std::pair<std::string, int>> StatRows(const OverlayFrame& frame, bool reactions) {
  std::vector<std::pair<std::string, long long>> sums;
  for (const ChatMsg& m : frame.feed) {
    if (reactions) {
      const std::string& t = m.reactions;
      size_t pos = 0;
      for (;;) {
        const size_t colon = t.find(':', pos);
        // Reactions read as "emoji:count" pairs parted by commas. A missing colon or an empty
        // emoji ends the reading of this message, while pairs already counted stay.
        if (colon == std::string::npos || colon == pos) break;
        const std::string emoji = t.substr(pos, colon - pos);
        const long long n = ReadInt(t, colon + 1);
        if (n > 0 && !emoji.empty()) AddTo(&sums, emoji, n);
        const size_t comma = t.find(',', colon + 1);
        if (comma == std::string::npos) break;
        pos = comma + 1;
      }
    } else if (m.kind == "tip") {
      // Reading starts at the first digit, so a currency sign or words before it do not matter,
      // and it stops at the next non-digit: "£12.50" counts as 12.
      const size_t d = m.text.find_first_of("0123456789");
      if (d == std::string::npos) continue;
      const long long amount = ReadInt(m.text, d);
      if (amount < 1) continue;
      AddTo(&sums, m.name.empty() ? std::string("Guest") : m.name, amount);
    }
  }
  // A stable sort leaves equal totals in feed order, so tied rows do not swap places between
  // paints.
  std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sums.size() > 6) sums.resize(6);
  std::vector<std::pair<std::string, int>> rows;
  for (const auto& [label, total] : sums) {
    // Sums are 64-bit while rows carry an int, so the total is capped just below the int limit
    // before the cast.
    const int n = static_cast<int>(std::min<long long>(total, 2000000000LL));
    rows.emplace_back(reactions ? label : label + "   \xC2\xA3" + std::to_string(n), n);
  }
  return rows;
}

// Paints on every call without comparing a key, so the caller decides when a repaint is due. False
// means the size was too small or the canvas or upload failed.
bool PaintStatCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h, bool reactions, GpuTex& slot) {
  if (w < 8 || h < 8) return false;
  Canvas canvas;
  if (!canvas.Begin(w, h, true)) return false;
  QPainter* ctx = canvas.ctx.get();
  const ThemeLook look = LookFor(frame);
  const float iw = static_cast<float>(w - 12), ih = static_cast<float>(h - 12);
  if (iw >= 1 && ih >= 1) FillRound(ctx, Box{6, 6, iw, ih}, look.radius, look.fill);
  const bool neon = look.kind == 5;
  const Col accent = neon ? ColBytes(34, 211, 238) : ColBytes(250, 204, 21);
  StrokeThemeCard(ctx, Box{6, 6, iw, ih}, look, accent, false, false);

  const auto rows = StatRows(frame, reactions);
  // The title size sets where the rows begin. A card 300 wide has iw = 288 and ts = 22, so top is
  // 53.6.
  const float ts = std::min(0.08f * iw, 22.0f);
  TextStyle title;
  title.size = ts;
  title.lineHeight = 1.2f;
  title.bold = true;
  title.wrap = false;
  title.middle = true;
  title.font = look.font;
  title.col = accent;
  Label(ctx, reactions ? "LIVE REACTIONS" : "TOP TIPPERS", Box{22, 14, iw - 24, 1.5f * ts}, title);
  const float top = 14 + 1.8f * ts;
  if (rows.empty()) {
    TextStyle none;
    none.size = std::min(0.06f * iw, 18.0f);
    none.lineHeight = 1.2f;
    none.wrap = false;
    none.middle = true;
    none.font = look.font;
    none.col = look.text;
    Label(ctx, reactions ? "No reactions yet" : "No tips yet", Box{22, top, iw - 28, 2 * none.size}, none);
  } else {
    const float bottom = static_cast<float>(h - 6);
    const int n = static_cast<int>(rows.size());
    // Shares the remaining height among the rows, less a gap of 6 each. At h = 240 with four rows
    // this gives 37.1, held to 36.
    const float rh = std::clamp((bottom - top - 8) / n - 6, 18.0f, 36.0f);
    // Starts at 1 so that the division for the bar length can never be by zero.
    int maxTotal = 1;
    for (const auto& r : rows) maxTotal = std::max(maxTotal, r.second);
    const float bw = iw - 24;
    if (top + rh <= bottom) {
      float y = top;
      for (const auto& [label, total] : rows) {
        // The minimum row height of 18 can make the rows taller than the card; those that would
        // cross the bottom are left out, smallest totals first.
        if (y + rh > bottom) break;
        if (bw >= 1 && rh >= 1)
          FillRound(ctx, Box{18, y, bw, rh}, 0.35f * rh, Col{1, 1, 1, 50 / 255.0f});
        // Bar length is relative to the largest total: 5 against 20 on a 264 wide row gives 66.
        // Half the row height is the least, so a tiny share still shows.
        FillAmount(ctx, Box{18, y, bw, rh}, std::max(static_cast<float>(total) / maxTotal * bw, 0.5f * rh), 0.35f * rh,
                   neon, ColBytes(250, 204, 21, 200));
        TextStyle st;
        st.lineHeight = 1.2f;
        st.wrap = false;
        st.middle = true;
        const Box lb{28, y, iw - 40, rh};
        if (reactions) {
          st.size = std::min(0.72f * rh, 22.0f);
          st.font = "Apple Color Emoji";
          st.col = Col{1, 1, 1, 1};
          DrawText(ctx, QString::fromUtf8(label.c_str()), lb, st, false);
        } else {
          st.size = std::min(0.55f * rh, 18.0f);
          st.bold = true;
          st.font = look.font;
          st.col = look.text;
          // Left-to-right like every row, also for a name in a right-to-left
          // script: the name first, then its amount. Left-to-right marks
          // open the row and close the name, so that the amount's digits
          // never join an Arabic or Hebrew name's run.
          const std::string lrm = "\xE2\x80\x8E";
          std::string shown = lrm + label;
          // Searches from the end, so a name that itself contains this sequence is not split. The
          // separator must match the one StatRows writes.
          const size_t amount = shown.rfind("   \xC2\xA3");
          if (amount != std::string::npos) shown.insert(amount, lrm);
          Label(ctx, shown, lb, st);
        }
        y += rh + 6;
      }
    }
  }
  return UploadCanvas(impl.device.get(), slot, canvas, false);
}

// Position within a repeating 7 second cycle, moved into 0..7 even if the clock is negative. The
// burst fills the first 4.5 seconds and the rest is a pause.
double BurstClock() {
  double t = std::fmod(NowSec(), 7.0);
  if (t < 0) t += 7.0;
  return t;
}

// Paints the flames for a given moment t, so the same t and boxes give the same picture. For the
// two known slots the canvas and its ink list persist in impl and must stay in step, since the
// next paint clears just the listed rectangles.
bool PaintHotBurstAt(OverlayMetal::Impl& impl, GpuTex& slot, int w, int h, const std::vector<HotBox>& boxes,
                     double t) {
  if (t >= 4.5) return false;
  if (boxes.empty() || w < 8 || h < 8) return false;
  // The card's burst canvas is kept between paints: only the flames of the
  // last paint are cleared, and only the flames are uploaded (each within a
  // margin of its text box, and within its hot box, which clips it).
  const int k = &slot == &impl.chatBurstTex ? 0 : &slot == &impl.heroBurstTex ? 1 : -1;
  // Used for a slot that is neither of the two kept ones; it starts blank and is gone after the
  // call.
  Canvas own;
  Canvas& canvas = k >= 0 ? impl.burstCanvas[k] : own;
  std::vector<InkRect>* lastInk = k >= 0 ? &impl.burstInk[k] : nullptr;
  if (canvas.ctx && canvas.w == w && canvas.h == h && lastInk) {
    for (const InkRect& r : *lastInk) canvas.ClearRect(r);
  } else if (!canvas.Begin(w, h, true)) {
    return false;
  }
  std::vector<InkRect> ink;
  auto outer = [](float x0, float y0, float x1, float y1) {
    // Rounds outwards and adds a pixel on each side, so soft edges are neither left behind by the
    // clearing nor cut off by the upload.
    return InkRect{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                   static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
  };
  QPainter* ctx = canvas.ctx.get();
  // Strength of the whole burst: up over 0.35 s, down over the last 0.7 s. t = 0.175 and t = 4.15
  // both give 0.5.
  const double f = t < 0.35 ? t / 0.35 : t > 3.8 ? std::max((4.5 - t) / 0.7, 0.0) : 1.0;
  for (const HotBox& b : boxes) {
    if (b.w < 12 || b.h < 12) continue;
    ctx->save();
    // Clips combine within a painter, so the save and restore around each box are needed;
    // otherwise the next box would be cut by this one.
    ClipRound(ctx, Box{b.x, b.y, b.w, b.h}, std::min(0.22f * b.h, 18.0f));
    // Flame size follows the box height: 100 gives 22. It stays between 16 and 28, or up to 44 in
    // boxes wider than 220.
    const float v = std::max(std::min(0.22f * b.h, b.w > 220 ? 44.0f : 28.0f), 16.0f);
    const int n = b.w * b.h > 42000 ? 12 : 8;
    for (int i = 0; i < n; ++i) {
      // How far flame i has risen, from 0 at the bottom to 1 at the top. The start is staggered by
      // i / n and a full rise takes about 2.4 s. For i = 4 of 8 at t = 2 it is 1.34, which wraps
      // to 0.34.
      double p = static_cast<double>(i) / n + 0.42 * t;
      p -= std::floor(p);
      // Fades in over the first 12 % of the rise and out over the last 28 %, so the wrap from top
      // to bottom is not seen. With f = 1, p = 0.06 ends at 0.39.
      double a = p < 0.12 ? p / 0.12 * f : p > 0.72 ? (1 - p) / 0.28 * f : f;
      a = std::clamp(a, 0.0, 1.0) * 0.78;
      if (a < 0.04) continue;
      // Five columns at 10, 30, 50, 70 and 90 % of the width, with a sway of up to 5 pixels that
      // differs from flame to flame.
      const float x = static_cast<float>(b.x + (0.1 + 0.2 * (i % 5)) * b.w - v / 2 + 5 * std::sin(1.1 * i + 2.2 * t));
      // At p = 1 the flame's box starts 0.6 v above the hot box, where the clip cuts it.
      const float y = static_cast<float>(b.y + b.h - 0.85 * v - (b.h - 0.25 * v) * p);
      const float m = 0.5f * v + 4;
      ctx->setOpacity(a);  // colour glyphs ignore the pen's alpha
      // At whole pixels, as the glyph itself would be set.
      ctx->drawImage(QPointF(std::round(x - m), std::round(y - m)), FlamePicture(v, m));
      // Drawing is clipped to the hot box, so the ink is the overlap of the two; a flame wholly
      // outside adds none.
      const InkRect flame = outer(x - m, y - m, x + v + m, y + v + m), clip = outer(b.x, b.y, b.x + b.w, b.y + b.h);
      const InkRect r{std::max(flame.x0, clip.x0), std::max(flame.y0, clip.y0), std::min(flame.x1, clip.x1),
                      std::min(flame.y1, clip.y1)};
      if (!r.Empty()) ink.push_back(r);
    }
    ctx->restore();
  }
  // Recorded even if the upload then fails, because the canvas already holds these flames and the
  // next paint has to clear them.
  if (lastInk) *lastInk = ink;
  return UploadCanvasInk(impl.device.get(), slot, canvas, ink);
}

bool PaintHotBurst(OverlayMetal::Impl& impl, GpuTex& slot, int w, int h, const std::vector<HotBox>& boxes) {
  // Skips the work during the pause. The clock is read again below, and PaintHotBurstAt repeats
  // the test in case the limit was passed in between.
  if (BurstClock() >= 4.5) return false;
  return PaintHotBurstAt(impl, slot, w, h, boxes, BurstClock());
}
