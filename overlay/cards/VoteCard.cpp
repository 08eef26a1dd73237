// Vote card: easing bars, shakes and sparks, countdown and the result.
#include "overlay/cards/VoteCard.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/Composer.h"
#include "overlay/PaintHelpers.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "overlay/UiWords.h"
#include "overlay/effects/FxRandom.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// Eases a vote's bars toward the current counts, throws sparks when a bar gains, and plays the
// result once the vote ends. VoteStep comes first in a frame: it advances the fills, flashes,
// sparks and the time since the end in impl, and sets voteAnimating. PaintVoteCard then repaints
// the card only while that flag is set or VoteKey has changed, and redraws the spark layer.
// Painting also writes state: PaintVoteCanvas compares votes with voteLast4 and adds the sparks
// and flashes that the next VoteStep moves. DrawVoteGroup puts both textures on the output.
float Smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Tells one vote from the next by title and bar ids. Counts are left out, so new votes do not
// restart the card, while adding, removing or reordering bars does.
std::string Identity(const OverlayFrame& f) {
  std::string id = f.voteTitle;
  for (const VoteBar& b : f.voteBars) id += "|" + b.id;
  return id;
}

// The per-bar state arrays in impl hold four entries, so every loop that indexes them must stop
// here, however many bars the frame carries.
int BarCount(const OverlayFrame& f) { return static_cast<int>(std::min<size_t>(f.voteBars.size(), 4)); }

void ClearVote(OverlayMetal::Impl& impl) {
  for (int i = 0; i < 4; ++i) {
    impl.voteFill4[i] = 0;
    impl.voteFlash4[i] = 0;
  }
  impl.voteSparks.clear();
  impl.voteEndAt = 0;
  impl.voteSinceEnd = 0;
}

TextStyle Style(float size, bool bold, bool centred, const char* font, const Col& col) {
  return FamilyStyle(font, size, col, false, bold, centred);
}

}  // namespace

bool VoteEnded(const OverlayFrame& f) { return f.voteClosed || f.voteRemain <= 0.05f; }

// First finds the highest count, then counts how many bars share it. Votes 3, 7, 1 give index 1;
// 5, 5, 2 give -1 because two bars hold the top. The sum is 64-bit so that large int counts cannot
// overflow it.
int VoteWinner(const OverlayFrame& f) {
  const int n = BarCount(f);
  long long total = 0;
  int top = 0;
  for (int i = 0; i < n; ++i) {
    total += f.voteBars[i].votes;
    top = std::max(top, f.voteBars[i].votes);
  }
  if (total <= 0) return -1;
  int tops = 0, at = -1;
  for (int i = 0; i < n; ++i)
    if (f.voteBars[i].votes == top) {
      ++tops;
      at = i;
    }
  return tops == 1 ? at : -1;
}

void VoteStep(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  const float dt = pass.dt;
  if (!frame.voteActive) {
    impl.voteAnimating = false;
    impl.voteIdentity.clear();
    ClearVote(impl);
    for (int& v : impl.voteLast4) v = 0;
    return;
  }
  const std::string id = Identity(frame);
  if (id != impl.voteIdentity) {
    ClearVote(impl);
    // -1 marks a bar whose count has not been seen yet. The first paint then only records the
    // count, so joining a vote that already has votes throws no sparks.
    for (int& v : impl.voteLast4) v = -1;
    impl.voteIdentity = id;
  }
  if (VoteEnded(frame)) {
    const double now = NowSec();
    // The end time is fixed once and set back by the time the vote has already been closed. A vote
    // first seen 4 s after closing starts at voteSinceEnd = 4 and shows its finished result
    // without replaying the transitions.
    if (impl.voteEndAt <= 0) impl.voteEndAt = now - std::max(static_cast<double>(frame.voteClosedFor), 0.0);
    impl.voteSinceEnd = static_cast<float>(std::max(now - impl.voteEndAt, 0.0));
  } else {
    // A vote that gets time again drops its end time, so a later end plays the result from the
    // start.
    impl.voteEndAt = 0;
    impl.voteSinceEnd = 0;
  }
  // Starts at 1 so that a vote without votes divides by 1 and gives empty bars.
  int maxVotes = 1;
  for (const VoteBar& b : frame.voteBars) maxVotes = std::max(maxVotes, b.votes);
  // Decided before the values below are moved on, so the step that settles a bar or removes the
  // last spark still counts as moving. The 1.5 s window outlasts the result transitions, which
  // finish 0.7 s after the end.
  impl.voteAnimating = !impl.voteSparks.empty() || (impl.voteSinceEnd > 0 && impl.voteSinceEnd < 1.5f);
  for (int i = 0; i < BarCount(frame); ++i) {
    const float target = static_cast<float>(frame.voteBars[i].votes) / maxVotes;
    float& shown = impl.voteFill4[i];
    float& flash = impl.voteFlash4[i];
    if (std::fabs(target - shown) > 0.004f || flash > 0.01f) impl.voteAnimating = true;
    // Closes a share of the remaining gap each frame, about 12% at 60 frames a second. The cap of
    // 1 makes a frame longer than 1/7 s land on the target instead of overshooting it.
    shown += (target - shown) * std::min(7 * dt, 1.0f);
    flash *= std::max(1 - 6.5f * dt, 0.0f);
  }
  auto& sp = impl.voteSparks;
  for (VoteSpark& s : sp) {
    s.age += dt;
    s.vy += 520 * dt;
    s.x += s.vx * dt;
    s.y += s.vy * dt;
  }
  // Written as "not longer than its age" so that a spark whose age is not a number is removed too.
  sp.erase(std::remove_if(sp.begin(), sp.end(), [](const VoteSpark& s) { return !(s.life > s.age); }), sp.end());
}

// Values are rounded to steps that show, so tiny changes cost no repaint: 12.3 s left counts as
// 13, time since the end goes in tenths of a second and fills in twentieths. The raw counts are
// needed as well, because the leading bar stays at fill 1 when it gains and only its number
// changes. After the end the growing tenths keep changing the key, which keeps the winner's glow
// pulsing once voteAnimating is off.
std::string VoteKey(const OverlayMetal::Impl& impl, const OverlayFrame& f, int vw, int vh) {
  std::string k = f.voteTitle + "|" + f.votePhoto + "|" + std::to_string(vw) + "x" + std::to_string(vh) + "|";
  k += std::to_string(static_cast<long long>(std::ceil(std::max(f.voteRemain, 0.0f))));
  k += f.voteClosed ? "c" : "o";
  k += std::to_string(RoundHalfAway(static_cast<double>(impl.voteSinceEnd) * 10));
  k += UiKey();
  for (const VoteBar& b : f.voteBars) k += "|" + b.id + ":" + std::to_string(b.votes);
  for (float v : impl.voteFill4) k += "f" + std::to_string(RoundHalfAway(static_cast<double>(v) * 20));
  return k;
}

// Works in canvas pixels, with an 8 pixel margin around the card. The layout runs downward: photo,
// title, header, then bars, each placed from the height the previous part took. Besides drawing,
// it updates voteLast4, voteFlash4 and voteSparks, so an extra call can use up a gain.
bool PaintVoteCanvas(OverlayMetal::Impl& impl, const OverlayFrame& frame, int VW, int VH) {
  Canvas canvas;
  if (!canvas.Begin(VW, VH, true)) return false;
  QPainter* ctx = canvas.ctx.get();
  const float cw = static_cast<float>(VW - 16), ch = static_cast<float>(VH - 16);
  const ThemeLook look = LookFor(frame);
  const Col accent = AccentFor("vote", frame.colors);
  const Box card{8, 8, cw, ch};
  if (cw >= 1 && ch >= 1) {
    FillRound(ctx, card, look.radius, look.fill);
    StrokeThemeCard(ctx, card, look, accent, false, true);
  }
  const float s = std::clamp(g_tvTextScale, 0.25f, 4.0f);
  const float t = impl.voteSinceEnd;
  // Three overlapping transitions after the end: s0 shrinks the losing bars from 0 to 0.55 s, e
  // fades in the result from 0.1 to 0.62 s, and s1 turns the winner gold from 0.18 to 0.7 s. While
  // the vote runs t is 0 and all three are 0.
  const float e = Smoothstep((t - 0.1f) / 0.52f), s0 = Smoothstep(t / 0.55f), s1 = Smoothstep((t - 0.18f) / 0.52f);
  const float pad = std::max(0.045f * std::min(cw, ch), 10.0f);
  const float IW = std::max(cw - 2 * pad, 8.0f), IH = std::max(ch - 2 * pad, 8.0f);
  Box col{8 + pad, 8 + pad, IW, IH};
  if (!frame.votePhoto.empty()) {
    Box photo;
    if (cw >= 1.12f * ch && cw >= 260) {
      const float A = cw - std::max(0.4f * cw, 150.0f) - 2.5f * pad;
      // A is the width left once the bars have kept 40% of the card, at least 150, and the padding
      // is taken off. The text scale enlarges the photo only up to A. For an 800 x 400 card pad is
      // 18 and A is 435: at scale 1 the photo is 364 wide, at scale 2 it stops at 435.
      const float P = std::min(std::max(A, 72.0f), std::max(std::min({0.52f * cw, A, ch - 2 * pad}), 72.0f) * s);
      photo = Box{8 + pad, 8 + pad, P, IH};
      col = Box{8 + 2 * pad + P, 8 + pad, std::max(cw - P - 3 * pad, 8.0f), IH};
    } else {
      const float A = ch - std::max(std::min(0.5f * ch, 280.0f), 120.0f) - 2.5f * pad;
      const float P = std::min(std::max(A, 64.0f), std::max(std::min(A, cw - 2 * pad), 64.0f) * s);
      photo = Box{8 + pad, 8 + pad, IW, P};
      col = Box{8 + pad, 8 + pad + P + 0.7f * pad, IW, std::max(ch - P - 2 * pad, 8.0f)};
    }
    DrawFitImage(ctx, frame.votePhoto, photo, false, 16);
  }

  // Title.
  const std::string title = frame.voteTitle.empty() ? std::string("Vote") : frame.voteTitle;
  const QString qtitle = QString::fromUtf8(title.c_str());
  const float size0 = std::min({0.10f * col.h, 0.09f * col.w, 26.0f});
  TextStyle ts;
  ts.lineHeight = 1.08f;
  ts.bold = true;
  ts.wrap = true;
  ts.centred = true;
  ts.middle = true;
  ts.font = look.font;
  ts.col = look.text;
  const float titleBoxH = std::min(std::max(2.4f * size0, 36.0f), 0.3f * col.h);
  ts.size = FitText(qtitle, Box{0, 0, col.w, titleBoxH}, ts, 11, std::max(size0, 11.0f));
  const float measured = static_cast<float>(MeasureText(qtitle, col.w, ts).height());
  // The title takes only the height it needs, up to its box, but never less than one line at the
  // current text scale, so the header below does not run into it.
  const float titleH = std::max(std::min(measured + 4, titleBoxH), 1.15f * ts.size * s);
  Label(ctx, title, Box{col.x, col.y, col.w, titleH}, ts);

  // Result and header.
  const int n = BarCount(frame);
  const bool ended = VoteEnded(frame);
  const int winner = VoteWinner(frame);
  const bool noWinner = winner < 0;
  const bool winnerMode = ended && !noWinner;
  int top = 0;
  for (int i = 0; i < n; ++i) top = std::max(top, frame.voteBars[i].votes);
  const float row0 = std::min(std::max(0.12f * col.h, 34.0f), 56.0f);
  // The no-winner result needs room for both banner and icon, so its header is taller and the bars
  // start lower.
  const float header = (ended && noWinner) ? std::min(std::max(0.28f * col.h, row0 + 36), 118.0f) : row0;
  const float y = col.y + titleH + 8;
  if (!ended) {
    Label(ctx, VoteClock(frame.voteRemain),
          Box{col.x, y, col.w, row0},
          Style(std::min({0.08f * col.h, 0.08f * col.w, 20.0f}), true, true, look.font, ColBytes(255, 209, 102)));
  } else if (noWinner && e > 0.02f) {
    const Box banner{col.x, y - 2, col.w, 0.46f * header};
    TextStyle st = Style(std::min({0.78f * 0.46f * header, 0.125f * col.w, 40.0f}), true, true, look.font,
                         ColBytes(127, 29, 29, static_cast<int>(200 * e)));
    Label(ctx, "NO WINNER", Box{banner.x + 1.5f, banner.y + 1.5f, banner.w, banner.h}, st);
    st.col = Col{239 / 255.0f, 68 / 255.0f, 68 / 255.0f, e};
    Label(ctx, "NO WINNER", banner, st);
    const float S = std::min(0.54f * header, col.w);
    if (e >= 0.03f && col.w >= 8 && 0.54f * header >= 8) {
      const float iconTop = y - 2 + 0.46f * header - 4;
      const float cx = col.x + col.w / 2, cy = iconTop + 0.36f * S;
      const int a = RoundHalfAway(e * 255.0);
      auto rr = [&](float x, float yy, float w, float h, float r, const Col& c) {
        if (w >= 1 && h >= 1) FillRound(ctx, Box{x, yy, w, h}, r, c);
      };
      // These shapes lie under the emoji drawn next and use the same fade e, passed as alpha a.
      rr(cx - 0.3f * S, cy - 0.2f * S, 0.6f * S, 0.46f * S, 0.14f * S, ColBytes(255, 204, 77, a));
      rr(cx - 0.11f * S, cy + 0.16f * S, 0.22f * S, 0.42f * S, 0.11f * S, ColBytes(255, 204, 77, a));
      if (0.15f * S >= 1 && 0.10f * S >= 1) {
        ctx->save();
        ctx->setPen(Qt::NoPen);
        ctx->setBrush(QColor(232, 160, 48, a));
        ctx->drawEllipse(QRectF(cx - 0.075f * S, cy + 0.46f * S, 0.15f * S, 0.10f * S));
        ctx->restore();
      }
      TextStyle em = Style(0.92f * S / s, false, true, "Apple Color Emoji", Col{1, 1, 1, 1});
      ctx->save();
      ctx->setOpacity(e);  // colour glyphs ignore the pen's alpha
      DrawText(ctx, QString::fromUtf8("👎"), Box{col.x, iconTop, col.w, 0.54f * header}, em, false);
      ctx->restore();
    }
  } else if (winnerMode && e > 0.02f) {
    const Box word{col.x, y - 2, col.w, row0 + 8};
    TextStyle st = Style(std::min({0.9f * (row0 + 8), 0.18f * col.w, 56.0f}), true, true, look.font,
                         ColBytes(180, 83, 9, static_cast<int>(200 * e)));
    Label(ctx, gUi.winner, Box{word.x + 1.5f, word.y + 1.5f, word.w, word.h}, st);
    st.col = Col{250 / 255.0f, 204 / 255.0f, 21 / 255.0f, e};
    Label(ctx, gUi.winner, word, st);
  }

  // Bars.
  const float barsTop = y + header + 12;
  const float available = std::max(col.y + col.h - barsTop, 36.0f);
  const float gap = std::clamp(0.04f * available, 8.0f, 14.0f);
  // Shares the height among the bars within 26 to 54 pixels. With 200 available and 4 bars, gap is
  // 8 and R is (200 - 24) / 4 = 44. The inner max avoids dividing by zero when there are no bars.
  const float R = std::clamp((available - gap * (n - 1)) / std::max(n, 1), 26.0f, 54.0f);
  const float pitch = R + gap;
  const double now = NowSec();
  for (int i = 0; i < n; ++i) {
    const VoteBar& bar = frame.voteBars[i];
    const bool isWinner = winnerMode && bar.votes == top;
    // Losing bars shrink to nothing while the winner keeps its full height. Without a winner every
    // bar shrinks. Before the end s0 is 0, so all bars are full.
    const float k = isWinner ? 1.0f : 1.0f - s0;
    const float h = R * k;
    const float dx = ended ? 0.0f : static_cast<float>(std::sin(now * 48 + i)) * impl.voteFlash4[i] * 7;
    // The slot height stays fixed, so a shrinking bar closes around its own middle and its
    // neighbours do not move.
    const Box row{col.x + dx, barsTop + i * pitch + (R - h) / 2, col.w, h};
    float fw = 0;
    Col fill = ColFromArgb(bar.argb);
    const float m = isWinner ? s1 : 0.0f;
    fill = ColBytes(RoundHalfAway((fill.r + (250 / 255.0f - fill.r) * m) * 255.0),
                    RoundHalfAway((fill.g + (204 / 255.0f - fill.g) * m) * 255.0),
                    RoundHalfAway((fill.b + (21 / 255.0f - fill.b) * m) * 255.0), static_cast<int>(255 * k));
    if (h >= 2.2f) {
      if (isWinner && s1 > 0.02f) {
        // Swings between 0.62 and 1, so the glow never goes out. The three boxes overlap, so their
        // opacity adds up toward the bar.
        const float pulse = static_cast<float>(0.62 + 0.38 * (0.5 + 0.5 * std::sin(now * 4.2 + i)));
        const float g = 24 * s1 * pulse;
        const float grow[3] = {23 * s1 * pulse, 17 * s1 * pulse, 11 * s1 * pulse};
        const int alphas[3] = {static_cast<int>(3 * g), static_cast<int>(2 * g), static_cast<int>(g)};
        for (int j = 0; j < 3; ++j) {
          const Box gb{row.x - grow[j], row.y - grow[j], row.w + 2 * grow[j], row.h + 2 * grow[j]};
          if (gb.w >= 1 && gb.h >= 1) FillRound(ctx, gb, 0.45f * h, ColBytes(250, 204, 21, std::min(alphas[j], 255)));
        }
      }
      if (row.w >= 1 && row.h >= 1) FillRound(ctx, row, 0.35f * h, ColBytes(20, 20, 28, static_cast<int>(160 * k)));
      const float f = std::clamp(impl.voteFill4[i], 0.0f, 1.0f);
      // Any fill above 1% gets at least 0.8 of the bar's height, so that it stays visible inside
      // the rounded ends. At width 400 and height 44 a fill of 0.05 is drawn 35 wide instead of
      // 20.
      fw = std::max(f * row.w, f > 0.01f ? 0.8f * h : 0.0f);
      if (fw > 2) FillAmount(ctx, row, fw, 0.35f * h, look.kind == 5, fill);
    }
    // Sparks from a bar that gained votes.
    if (impl.voteLast4[i] < 0) {
      impl.voteLast4[i] = bar.votes;
    } else if (!ended && bar.votes > impl.voteLast4[i]) {
      const int gain = bar.votes - impl.voteLast4[i];
      impl.voteFlash4[i] = 1;
      impl.voteLast4[i] = bar.votes;
      // One new vote gives 14 sparks, three give 22, and five or more give the limit of 28.
      const int count = 10 + std::min(4 * gain, 18);
      for (int j = 0; j < count; ++j) {
        // Separate variables fix the order in which the sequence is used. As arguments of one call
        // the draws could come in any order.
        const float r1 = UnitRand(), r2 = UnitRand(), r3 = UnitRand(), r4 = UnitRand(), r5 = UnitRand();
        VoteSpark sp;
        // Sparks start at the tip of the drawn fill, in card canvas pixels. PaintVoteCard scales
        // them to the output.
        sp.x = row.x + fw;
        sp.y = row.y + 0.5f * h + (r1 - 0.5f) * h * 0.4f;
        sp.vx = (0.12f + 0.55f * r2) * col.w;
        sp.vy = -(80 + 220 * r3);
        sp.size = 3 + 6 * r4;
        sp.life = 0.28f + 0.28f * r5;
        sp.r = static_cast<uint8_t>(RoundHalfAway(fill.r * 255.0));
        sp.g = static_cast<uint8_t>(RoundHalfAway(fill.g * 255.0));
        sp.b = static_cast<uint8_t>(RoundHalfAway(fill.b * 255.0));
        impl.voteSparks.push_back(sp);
      }
    } else if (bar.votes < impl.voteLast4[i]) {
      impl.voteLast4[i] = bar.votes;  // a recount down: later gains count from here
    }
    // Only now is a vanished bar skipped, because the vote bookkeeping above must run for it too.
    if (h < 2.2f) continue;
    const Col white{1, 1, 1, static_cast<int>(255 * k) / 255.0f};
    TextStyle lab = Style(std::max(0.38f * h, 13.0f), true, false, look.font, white);
    Label(ctx, bar.label, Box{row.x + 12, row.y, 0.62f * row.w, h}, lab);
    lab.centred = true;
    Label(ctx, std::to_string(bar.votes), Box{row.x + row.w - 86, row.y, 74, h}, lab);
  }
  return UploadCanvas(impl.device.get(), impl.voteTex, canvas, false);
}

void PaintVoteCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  int VW = 0, VH = 0;
  CardCanvasSize(pass.heroBox, 120, 80, 1280, &VW, &VH);
  const std::string key = VoteKey(impl, frame, VW, VH);
  if (impl.voteAnimating || key != impl.voteTex.key) {
    // While moving, a placeholder key is stored that no real key matches, so the first still frame
    // is painted once more in its final state. A failed upload leaves the old key, and the next
    // frame tries again.
    if (PaintVoteCanvas(impl, frame, VW, VH)) impl.voteTex.key = impl.voteAnimating ? std::string("move") : key;
  }
  // Spark layer over the whole output.
  if (impl.voteSparks.empty() || impl.voteTex.w <= 0 || impl.voteTex.h <= 0 || pass.W <= 0 || pass.H <= 0) return;
  int SW = pass.W, SH = pass.H;
  const int longer = std::max(SW, SH);
  // Limits the layer's longer side to 1280 and keeps the aspect ratio: 1920 x 1080 becomes 1280 x
  // 720. DrawVoteGroup stretches it back over the output.
  if (longer > 1280) {
    SW = std::max(RoundHalfAway(SW * 1280.0 / longer), 8);
    SH = std::max(RoundHalfAway(SH * 1280.0 / longer), 8);
  }
  Canvas canvas;
  if (!canvas.Begin(SW, SH, true)) return;
  // Two scalings in turn: card canvas to output pixels, then output to layer pixels. With a 640
  // wide canvas shown 960 wide at x = 200 on a 1920 output, a spark at 100 goes to 350 and then to
  // about 233.
  const float csx = pass.votePart.w / impl.voteTex.w, csy = pass.votePart.h / impl.voteTex.h;
  const float osx = static_cast<float>(SW) / pass.W, osy = static_cast<float>(SH) / pass.H;
  QPainter* ctx = canvas.ctx.get();
  ctx->setPen(Qt::NoPen);
  for (const VoteSpark& sp : impl.voteSparks) {
    const float fade = 1 - sp.age / std::max(sp.life, 0.05f);
    if (fade < 0.05f) continue;
    const float d = std::max(sp.size * csx * osx, 2.0f);
    const float cx = (sp.x * csx + pass.votePart.x) * osx, cy = (sp.y * csy + pass.votePart.y) * osy;
    ctx->setBrush(QColor(sp.r, sp.g, sp.b, static_cast<int>(fade * 255)));
    ctx->drawEllipse(QRectF(cx - d / 2, cy - d / 2, d, d));
  }
  UploadCanvas(impl.device.get(), impl.voteSparkTex, canvas, false);
}

void DrawVoteGroup(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  const Col white{1, 1, 1, 1};
  const Box& v = pass.votePart;
  DrawQuad(impl, nullptr, true, impl.voteTex.tex, v.x, v.y, v.w, v.h, pass.W, pass.H, white, frame.opacity);
  // The spark texture is not refreshed once the last spark has gone, so this test keeps its old
  // picture off the screen.
  if (!impl.voteSparks.empty())
    DrawQuad(impl, nullptr, true, impl.voteSparkTex.tex, 0, 0, static_cast<float>(pass.W), static_cast<float>(pass.H),
             pass.W, pass.H, white, frame.opacity);
}
