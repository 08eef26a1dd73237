/*
 * Paints three screens of a game card: the team list, the question with its answers, and the round
 * or final rankings. Each painter works down the card box with a running cursor Y: a block draws
 * at Y, then moves Y past itself, so a skipped block lets the rest move up. Text sizes come from
 * the box size within fixed limits, and the height left over is shared out among the list rows.
 * The painters read the frame and the parsed MainPass and keep nothing between calls, so the same
 * input gives the same layout.
 */
#include "overlay/games/GameScreens.h"

#include "overlay/PaintHelpers.h"
#include "overlay/games/GameMotion.h"
#include "plugin/frame/OverlayFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// The separator goes between parts and not at the ends; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// The two escaped bytes are the UTF-8 form of the middle dot, here with three spaces on either
// side.
const char* kDotSep = "   \xC2\xB7   ";

}  // namespace

// Draws a title line, a hint and one row per team, whose gold fill shows how full the team is.
// Rows share the height left under the hint, and the loop stops once fewer than 8 px remain.
void PaintTeams(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  // An empty clock text means no clock; the title then takes the full width instead of 62 percent.
  const std::string clockText = ClockText(g, f.gameRemain);
  const bool clock = !clockText.empty();
  const float s = Clampf(0.038f * w, 11, 16);
  GameLabel(g, "TEAMS", Box {x, y, clock ? 0.62f * w : w, 1.45f * s}, GameStyle(g, s, gamecol::Accent(), false));
  if (clock)
    GameLabel(g, clockText, Box {x + 0.62f * w, y, 0.38f * w, 1.45f * s}, GameStyle(g, s, gamecol::Amber(), false));
  const float s2 = Clampf(0.034f * w, 11, 16);
  GameLabel(g, "Create a team or join one before this ends.", Box {x + 8, y + 1.45f * s + 4, w - 16, 2.2f * s2},
            GameStyle(g, s2, g.look.text, true));
  float Y = y + 1.45f * s + 4 + 2.2f * s2 + 4;
  if (m.teams.empty()) {
    GameLabel(g, "No teams yet", Box {x, Y, w, 1.6f * s2}, GameStyle(g, s2, gamecol::Gold(), true));
    return;
  }
  if (Y + 8 > bottom) return;
  const float n = static_cast<float>(m.teams.size());
  // Row height is an equal share less the 4 px gap, held to 12 to 36. With 200 px left, 5 teams
  // get 196 / 5 - 4 = 35.2 px each. With 20 teams the share is 5.8, raised to 12, so the list no
  // longer fits and the loop ends after 13 rows.
  const float r = Clampf(std::max(8.0f, bottom - Y - 4) / n - 4, 12, 36);
  for (const TeamRow& t : m.teams) {
    if (Y + 8 > bottom) break;
    // The last row is cut to the space left, which the test above keeps at 8 px or more.
    const float hh = std::min(bottom - Y, r);
    const Box row {x + 0.06f * w, Y, 0.88f * w, hh};
    const float rad = std::max(4.0f, std::min(0.45f * std::min(hh, 0.88f * w), std::min(0.35f * hh, 10.0f)));
    if (row.w >= 1 && hh >= 1) FillRoundExact(ctx, row, rad, gamecol::White(70));
    // A capacity of zero or less counts as 1, which avoids a division by zero and is also the
    // number shown after the slash.
    const int c = std::max(1, t.capacity);
    // Three members out of four in a 400 px box fill 0.75 * 352 = 264 px.
    float fw = static_cast<float>(t.members) / static_cast<float>(c) * 0.88f * w;
    if (fw > 2) {
      // A small share is widened to half the row height so that it still shows as a rounded stub.
      fw = std::max(fw, hh / 2);
      if (fw >= 1 && hh >= 1)
        FillRoundExact(ctx, Box {x + 0.06f * w, Y, fw, hh},
                       std::max(4.0f, std::min(0.45f * std::min(hh, fw), std::min(0.35f * hh, 10.0f))),
                       gamecol::Gold(160));
    }
    // Stroked after the fill, so the outline stays visible over the gold.
    if (row.w >= 1 && hh >= 1) StrokeRoundExact(ctx, row, rad, gamecol::Gold(160), 1.5);
    GameLabel(g, t.name + kDotSep + std::to_string(t.members) + "/" + std::to_string(c), row,
              GameStyle(g, std::min(0.5f * hh, 16.0f), g.look.text, false));
    Y += hh + 4;
  }
}

// Stacks context line, notice, countdown, question, photo, answers and rules, in that order. The
// answers take the height left by the blocks above them, so a change to one of those also changes
// the size of the answer rows.
void PaintQuestion(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  const std::string& phase = f.gamePhase;

  const std::string context =
      !f.gameSub.empty() ? f.gameSub : f.gameTitle + "  \xC2\xB7  Game " + std::to_string(f.gameNumber);
  const float s = std::min(0.05f * w, 22.0f);
  GameLabel(g, context, Box {x, y, w, 1.35f * s}, GameStyle(g, s, g.look.text, false));
  float Y = y + 1.5f * s;

  // An announcement wins over the pause text, which stands in only when there is none.
  if ((!m.announce.empty() || phase == "paused") && f.gameKind != "musicbingo") {
    const float s3 = std::min(0.055f * w, 22.0f);
    GameLabel(g, !m.announce.empty() ? m.announce : gUi.pause, Box {x, Y, w, 2.4f * s3},
              GameStyle(g, s3, gamecol::Gold(), true));
    Y += 2.4f * s3 + 6;
  }

  if (f.gameRemain > 0.05f && phase != "results" && phase != "ready" && phase != "paused") {
    const float s4 = std::min(0.07f * w, 22.0f);
    GameLabel(g, VoteClock(f.gameRemain), Box {x, Y, w, 1.35f * s4}, GameStyle(g, s4, gamecol::Amber(), false));
    Y += 1.45f * s4;
  }

  const std::string& question = !f.gameHeadline.empty() ? f.gameHeadline : f.gameTitle;
  if (!question.empty()) {
    // This counts bytes, so text with accents or emoji reaches the smaller sizes sooner than its
    // letter count suggests.
    const size_t len = question.size();
    const float k = len > 90 ? 0.72f : (len >= 56 ? 0.85f : 1.0f);
    // With w = 400, h = 600 and 70 bytes, k is 0.85 and the candidates are 30.6, 61.2 and 25.5, so
    // the text is 25.5 px.
    const float t = std::min({0.09f * w * k, 0.12f * h * k, 30 * k});
    // A photo needs room below, so the question gets a lower box when there is one.
    const float qh = !f.gamePhoto.empty() ? std::min(2.2f * t, 0.16f * h) : std::min(2.6f * t, 0.22f * h);
    GameLabel(g, question, Box {x, Y, w, qh}, GameStyle(g, t, g.look.text, true));
    Y += qh + 10;
  }

  if (f.gameKind == "quiz" && !f.gamePhoto.empty() && (phase == "question" || phase == "reveal" || phase == "paused")) {
    const float a = std::max(8.0f, bottom - Y);
    // The photo takes 48 percent of the space left, at least 72 px but no more than 42 percent of
    // the card. With 300 px left and h = 500 that is 144 px.
    const float p = std::min(std::max(0.48f * a, 72.0f), 0.42f * h);
    const Box photo {x + 0.06f * w, Y, 0.88f * w, std::min(a - 8, p)};
    DrawFitImage(ctx, f.gamePhoto, photo, f.gamePhoto.find("-pano.") != std::string::npos, 16);
    Y += photo.h + 10;
  }

  if (!m.opts.empty()) {
    const size_t n = m.opts.size();
    const float nn = static_cast<float>(std::max<size_t>(1, n));
    const float a = std::max(8.0f, bottom - Y - 4);
    // For 200 px and 4 options the gap is min(200 / 24, 6) = 6 and each row is (200 - 18) / 4 =
    // 45.5 px.
    const float gap = n >= 2 ? std::min(a / (6 * nn), 6.0f) : 0.0f;
    const float r = Clampf((a - (nn - 1) * gap) / nn, 8, 56);
    // Starting at 1 keeps the bar division below valid when nobody has voted or counts are
    // negative.
    int most = 1;
    for (const Opt& o : m.opts) most = std::max(most, o.count);
    const bool neon = g.look.kind == 5;
    for (const Opt& o : m.opts) {
      // Rows past the card's foot are not drawn (nothing of them shows).
      if (Y > static_cast<float>(g.h)) break;
      const Box row {x + 0.02f * w, Y, 0.96f * w, r};
      // An empty answer key marks no option, even one whose own key is empty.
      const bool correct = !m.correct.empty() && m.correct == o.key;
      Col colour = HexCol(o.colour, gamecol::Orange());
      const float rad = std::max(4.0f, std::min(0.45f * std::min(r, 0.96f * w), 14.0f));
      const bool drawable = row.w >= 1 && r >= 1;
      if (drawable) FillRoundExact(ctx, row, rad, gamecol::White(55));
      std::string text = o.text;
      // A count of zero or more draws a vote bar; a negative count selects the plain coloured row
      // without a number.
      if (o.count >= 0) {
        // Bars are relative to the most voted option. With 6 and 3 votes and w = 400, the second
        // bar is 192 px; an option without votes still gets 0.6 of the row height.
        const float bw = std::max(static_cast<float>(o.count) / static_cast<float>(most) * 0.96f * w, 0.6f * r);
        Col bar = colour;
        bar.a = (correct ? 250 : 175) / 255.0f;
        FillAmount(ctx, row, bw, 14, neon, bar);
        if (correct && drawable) {
          // The wide gold stroke goes first so that the thin white one lies on top of it.
          StrokeRoundExact(ctx, row, rad, gamecol::Gold(), 5);
          StrokeRoundExact(ctx, row, rad, gamecol::White(180), 2);
        }
        text += kDotSep + std::to_string(o.count);
      } else {
        // Snaps the channels to whole byte steps, so 0.5 becomes 128 / 255, before one colour
        // serves as both faint fill and strong outline.
        colour.r = std::round(colour.r * 255) / 255;
        colour.g = std::round(colour.g * 255) / 255;
        colour.b = std::round(colour.b * 255) / 255;
        if (drawable) {
          Col fill = colour, line = colour;
          fill.a = 40 / 255.0f;
          line.a = 210 / 255.0f;
          FillRoundExact(ctx, row, rad, fill);
          StrokeRoundExact(ctx, row, rad, line, 2.5);
        }
      }
      const float size = std::min(0.42f * r, (correct && o.count >= 0) ? 22.0f : 20.0f);
      // Gold text needs just the key match, so a correct option without a count is gold but has no
      // gold outline.
      GameLabel(g, text, row, GameStyle(g, size, correct ? gamecol::Gold() : g.look.text, false));
      Y += r + gap;
    }
  }

  for (const std::string& rule : m.rules) {
    if (Y > bottom - 14) break;
    GameLabel(g, rule, Box {x, Y, w, 22}, GameStyle(g, 14, gamecol::SoftWhite(), true));
    Y += 24;
  }
}

// Draws the heading, the winners and then the remaining scores. In the results phase the winners
// are picked out of the scores here; in other phases they come from roundWinners and the whole
// score list is shown.
void PaintRankings(const GamePaint& g, const OverlayFrame& f, const MainPass& m) {
  QPainter* ctx = g.ctx;
  const float x = g.box.x, y = g.box.y, w = g.box.w, h = g.box.h, bottom = y + h;
  const bool results = f.gamePhase == "results";
  const std::string clockText = ClockText(g, f.gameRemain);
  const bool clock = !clockText.empty();
  const float s = Clampf(0.038f * w, 11, 16);
  const float H = 1.45f * s;
  std::string heading;
  if (results)
    heading = "FINAL";
  else if (!m.roundNo.empty())
    heading = "ROUND " + m.roundNo + (m.roundOf.empty() ? "" : " OF " + m.roundOf);
  else
    heading = "ROUND SCORES";
  GameLabel(g, heading, Box {x, y, w * (clock ? 0.62f : 1.0f), H}, GameStyle(g, s, gamecol::Accent(), false));
  if (clock) GameLabel(g, clockText, Box {x + 0.62f * w, y, 0.38f * w, H}, GameStyle(g, s, gamecol::Amber(), false));

  std::string sub = m.roundSub1;
  if (!m.roundSub1.empty()) sub += "  \xC2\xB7  ";
  if (!m.roundSub2.empty()) sub += m.roundSub2;
  float Y = y + H + 2;
  if (!results && !sub.empty()) {
    const float s5 = std::min(0.7f * H, 14.0f);
    GameLabel(g, sub, Box {x, Y, w, 1.35f * s5}, GameStyle(g, s5, gamecol::SoftWhite(), false));
    Y += 1.35f * s5;
  }

  std::vector<std::string> winners;
  // Points into m.scores, which must stay unchanged while these pointers are in use.
  std::vector<const TextPair*> ranked;
  if (results) {
    // The first row sets the top score, so the scores must arrive best first. Rows equal to it
    // share the win; when the top is below 1 nobody wins and all rows are ranked.
    const int top = m.scores.empty() ? 0 : PackedInt(m.scores[0].second);
    for (const TextPair& row : m.scores) {
      if (top >= 1 && PackedInt(row.second) == top)
        winners.push_back(row.first);
      else
        ranked.push_back(&row);
    }
  } else {
    winners = m.roundWinners;
    for (const TextPair& row : m.scores) ranked.push_back(&row);
  }
  std::string names;
  if (!results)
    names = winners.empty() ? "No points this round" : Join(winners, kDotSep);
  else
    names = winners.empty() ? "No winner" : Join(winners, kDotSep);
  const std::string& word = !results ? gUi.round : (winners.size() >= 2 ? gUi.winners : gUi.winner);
  const float s6 = Clampf(0.034f * w, 11, 15);
  GameLabel(g, word, Box {x, Y, w, 1.25f * s6}, GameStyle(g, s6, gamecol::Gold(), true));
  const float nh = std::min(2.2f * s6, 0.12f * h);
  GameLabel(g, names, Box {x + 8, Y + 1.25f * s6, w - 16, nh}, GameStyle(g, s6, gamecol::Gold(), true));
  Y += 1.25f * s6 + nh;

  // Happens, for example, when all players tie for the win: there is no one left to list.
  if (ranked.empty()) return;
  Y += 4;
  const float s7 = Clampf(0.028f * w, 10, 13);
  GameLabel(g, results ? "RANKING" : "SCORES", Box {x, Y, w, 1.3f * s7}, GameStyle(g, s7, gamecol::SoftWhite(), false));
  Y += 1.3f * s7 + 2;

  const float N = static_cast<float>(ranked.size());
  const float r = Clampf(std::max(8.0f, bottom - Y - 2) / N, 8, 28);
  std::vector<int> ints;
  ints.reserve(ranked.size());
  for (const TextPair* p : ranked) ints.push_back(PackedInt(p->second));
  // In the results phase the winners are no longer in the list, so their number is passed along.
  // The loop below needs one place per ranked row, since it indexes both lists alike.
  const std::vector<int> places = RankPlaces(ints, results ? static_cast<int>(winners.size()) : 0);
  for (size_t i = 0; i < ranked.size() && Y < bottom - 1; ++i) {
    const float rh = std::min(bottom - Y, r);
    const float iw = w - 12;
    // The first row is highlighted for round scores only; final winners already have their own
    // line above.
    const bool lit = !results && i == 0;
    if (lit && iw >= 1 && rh >= 1)
      FillRoundExact(ctx, Box {x + 6, Y, iw, rh},
                     std::max(4.0f, std::min(0.45f * std::min(rh, iw), std::min(0.35f * rh, 8.0f))), gamecol::Gold(50));
    const float q = Clampf(0.62f * rh, 7, 18);
    // The place and score columns are sized first and the name gets the rest. With iw = 300 and
    // rows of 20 px they take 28 and 44 px, leaving 228.
    const float pw = std::min(std::max(1.4f * rh, 18.0f), 0.16f * iw);
    const float sw = std::min(std::max(2.2f * rh, 28.0f), 0.22f * iw);
    GameLabel(g, std::to_string(places[i]), Box {x + 6, Y, pw, rh},
              GameStyle(g, q, lit ? gamecol::Gold() : g.look.text, false));
    GameLabel(g, ranked[i]->first, Box {x + 6 + pw, Y, std::max(8.0f, iw - pw - sw), rh},
              GameStyle(g, q, g.look.text, false, false));
    GameLabel(g, ranked[i]->second, Box {x + 6 + iw - sw, Y, sw, rh}, GameStyle(g, q, gamecol::Gold(), false));
    Y += rh;
  }
}
