/*
 * Turns one chat message into pixels for both the feed and the featured card. PaintBubble is the
 * centre: it takes the colour from BubbleAccent and the counts from DecodeReacts, places chips
 * with LayoutChips, and fits the text into what the photo and chips leave free. Photos are only
 * recorded as slots in canvas pixels. The caller then clears the canvas under them with
 * ClearUnderPhotos, uploads it, and has DrawPhotos put the photo quads between the bubble layer
 * and the chip layer. Slots therefore belong to the canvas they were recorded on.
 */
#include "overlay/cards/Bubble.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "overlay/GpuTex.h"
#include "overlay/PaintHelpers.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "overlay/UiWords.h"
#include "overlay/cards/PhotoCache.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// Decodes strictly: one malformed byte sequence makes the whole result empty rather than leaving
// replacement characters in it. PaintBubble treats an empty result as nothing to draw.
QString FromUtf8(const std::string& s) {
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = dec.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return dec.hasError() ? QString() : t;
}

// Returns -1 for a character that is no hex digit, which BubbleAccent uses to reject the whole
// colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bounds the global scale, so chip heights and row heights derived from it stay above zero and
// finite in size.
float TextScale() { return std::clamp(g_tvTextScale, 0.25f, 4.0f); }

}  // namespace

// Splits at commas and takes the last colon of each piece as the divider, so "a:b:3" gives the
// item "a:b" with count 3. For "x:2,bad,:5,y:7" the result is y 7, x 2: "bad" has no colon and
// ":5" has no emoji.
std::vector<ReactItem> DecodeReacts(const std::string& text) {
  std::vector<ReactItem> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t colon = piece.rfind(':');
    if (colon != std::string::npos && colon != 0) {
      const std::string num = piece.substr(colon + 1);
      size_t i = 0;
      while (i < num.size() && (num[i] == ' ' || num[i] == '\t')) ++i;
      // The digit is checked by hand because strtoll would also skip line breaks and other white
      // space; here only blanks and tabs may come before the number. Trailing characters are
      // accepted, so "12x" counts as 12.
      size_t j = i;
      if (j < num.size() && (num[j] == '+' || num[j] == '-')) ++j;
      const bool digits = j < num.size() && num[j] >= '0' && num[j] <= '9';
      if (digits) {
        // strtoll reports overflow only through errno, which it never resets itself, so it has to
        // be cleared before the call.
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(num.c_str() + i, &end, 10);
        // Zero and negative counts are dropped, and the INT_MAX bound keeps the cast to int from
        // changing the value.
        if (errno == 0 && v > 0 && v <= INT_MAX) out.push_back(ReactItem{piece.substr(0, colon), static_cast<int>(v)});
      }
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The stable sort keeps equal counts in the order of the text, so chips with the same count do
  // not swap places between paints.
  std::stable_sort(out.begin(), out.end(), [](const ReactItem& a, const ReactItem& b) { return a.count > b.count; });
  return out;
}

// The four fixed kinds are tested first, so a guest colour cannot override them. "#1A2B3C" gives 1
// * 16 + 10 = 26, then 43 and 60; a colour of another length or with a bad digit falls through to
// the accent of the kind.
Col BubbleAccent(const ChatMsg& msg, const OverlayColors& colors) {
  if (msg.kind == "tip") return ColBytes(250, 204, 21);
  if (msg.kind == "vote") return ColBytes(255, 122, 24);
  if (msg.kind == "game") return ColBytes(52, 211, 153);
  if (msg.kind == "venue") return ColFromArgb(colors.venue);
  const std::string& c = msg.color;
  if (c.size() == 7 && c[0] == '#') {
    int v[6];
    bool ok = true;
    // The first bad digit stops further assignments, leaving the rest of v unset; v may be read
    // only when ok is still true.
    for (int i = 0; i < 6; ++i) ok = ok && (v[i] = HexDigit(c[1 + i])) >= 0;
    if (ok) return ColBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
  }
  return AccentFor(msg.kind, colors);
}

const char* KindEmoji(const std::string& kind) {
  if (kind == "request") return "🎵";
  if (kind == "karaoke") return "🎤";
  if (kind == "photo") return "📷";
  if (kind == "tip") return "🪙";
  if (kind == "vote") return "📊";
  if (kind == "venue") return "🔥";
  return "💬";
}

ChatMsg FeaturedMsg(const OverlayFrame& f) {
  ChatMsg m;
  m.id = f.featuredId;
  m.kind = f.type;
  m.name = f.name;
  m.text = f.text;
  m.photo = f.photo;
  m.reactions = f.reactions;
  m.color = f.color;
  m.hot = f.hot;
  return m;
}

// Fits the whole label "From name" as one line first, so both words share one font size, then
// draws the emoji, the from word and the sender as three separate boxes. The row height follows
// from the fitted size, so callers must advance by the returned value and not by the size they
// asked for.
float DrawFromRow(QPainter* ctx, const ChatMsg& msg, const QString& sender, float x, float y, float w, float size,
                  float minSize, const Col& col, const char* font) {
  const QString from = gUi.from.empty() ? QStringLiteral("From") : QString::fromStdString(gUi.from);
  const QString label = from + QLatin1Char(' ') + sender;
  // A size below minSize is raised to it, so the range given to FitText is never reversed.
  const float sp = std::max(size, minSize);
  const float gap = std::max(0.16f * sp, 4.0f);
  TextStyle row;
  row.bold = true;
  row.wrap = false;
  row.centred = false;
  row.middle = true;
  row.lineHeight = 1.0f;
  row.font = font;
  row.col = col;
  const float fs = FitText(label, Box{0, 0, std::max(w - sp - gap, 8.0f), 1.35f * sp}, row, minSize, sp);
  row.size = fs;
  const float lh = static_cast<float>(std::ceil(MeasureText(label, std::max(w, 8.0f), row).height()));
  const float rowH = std::max(lh + 2, fs * TextScale());

  // Photo and karaoke emoji are shifted up by a share of the row height; the other kinds stay on
  // the row's own line.
  const float off = msg.kind == "photo" ? -0.2f * rowH : msg.kind == "karaoke" ? -0.04f * rowH : 0.0f;
  TextStyle emoji;
  emoji.size = fs;
  emoji.lineHeight = 1.2f;
  emoji.wrap = false;
  emoji.centred = true;
  emoji.middle = true;
  emoji.font = "Apple Color Emoji";
  emoji.col = Col{1, 1, 1, 1};
  DrawText(ctx, QString::fromUtf8(KindEmoji(msg.kind)), Box{x, y + off, rowH, rowH}, emoji, false);

  TextStyle fromStyle = row;
  fromStyle.col = ColBytes(226, 226, 232);
  // The from word keeps at least 2.2 times the font size, so a very short word does not pull the
  // sender's name close to the emoji.
  const float fw = std::max(1 + static_cast<float>(MeasureText(from, w, fromStyle).width()), 2.2f * fs);
  DrawText(ctx, from, Box{x + rowH + gap, y, fw, rowH}, fromStyle, true);
  const float nx = x + rowH + gap + fw + std::max(0.2f * fs, 3.0f);
  DrawText(ctx, sender, Box{nx, y, std::max(x + w - nx, 8.0f), rowH}, row, true);
  return rowH;
}

// With widths 40, 40, 40, left 0, right 100, gap 6, height 20 and bottom 100, the first two chips
// start at x 0 and 46 with their top at 80. The third would end at 132, so it starts a second row
// at x 0 with its top at 100 - 20 - 26 = 54.
std::vector<ChipBox> LayoutChips(const std::vector<float>& widths, float left, float right, float bottom, float chipH,
                                 float gap, int maxRows) {
  std::vector<ChipBox> out;
  float x = left;
  int row = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const float w = widths[i];
    // The test x > left stops a chip that already starts a row from opening another one. The half
    // pixel absorbs rounding in the summed widths.
    if (x > left && x + w > right + 0.5f) {
      if (++row >= maxRows) break;
      x = left;
    }
    if (x + w > right + 0.5f) break;  // wider than a whole row
    out.push_back(ChipBox{i, Box{x, bottom - chipH - row * (chipH + gap), w, chipH}});
    x += w + gap;
  }
  return out;
}

namespace {

// The label of a reaction chip: the emoji, a blank and the count.
QString ChipLabel(const ReactItem& it) {
  // A blank, the ten digits of the largest int and the terminator fit in the buffer with room to
  // spare.
  char num[24];
  std::snprintf(num, sizeof num, " %d", it.count);
  return QString::fromUtf8(it.emoji.c_str()) + QString::fromLatin1(num);
}

}  // namespace

// Works from back to front: glow, fill, outline, then photo slot and text inside a clip, and the
// chips last. The chip layout is computed before any text is fitted, because the text height
// depends on the top of the chips. A box under 8 pixels on a side returns at once and leaves
// photoSlots and usedTop as they were.
void PaintBubble(QPainter* ctx, QPainter* top, const ChatMsg& msg, const TavroPhoto* photo, const Box& box,
                 const OverlayFrame& frame, bool compact, std::vector<PhotoSlot>& photoSlots, bool* usedTop,
                 float chipsAbove) {
  if (!ctx || box.w < 8 || box.h < 8) return;
  if (!top) top = ctx;
  const float s = TextScale();
  const ThemeLook look = LookFor(frame);
  const Col accent = BubbleAccent(msg, frame.colors);
  const bool venue = msg.kind == "venue";
  const bool glow = venue || (msg.hot && compact);
  const float r = compact ? look.radiusSmall : look.radius;

  Box b = box;
  // The bubble shrinks to make room for the rings, which go from the outermost inwards and get
  // stronger. In the feed the ring offsets run from 4 * 1.8 = 7.2 down to 1.8 pixels and the alpha
  // from 40 to 40 + 12 * 3 = 76 of 255.
  if (glow) {
    const float pad = compact ? 6.0f : 10.0f;
    b = Box{box.x + pad, box.y + pad, std::max(box.w - 2 * pad, 8.0f), std::max(box.h - 2 * pad, 8.0f)};
    const int n = compact ? 4 : 6;
    const float step = compact ? 1.8f : 3.0f, lw = compact ? 2.2f : 3.2f;
    const int A = compact ? 40 : 16;
    for (int i = n; i >= 1; --i) {
      const float d = i * step;
      const Box ring{b.x - d, b.y - d, b.w + 2 * d, b.h + 2 * d};
      if (ring.w < 1 || ring.h < 1) continue;
      StrokeRound(ctx, ring, r + 0.35f * d, Col{accent.r, accent.g, accent.b, (A + 12.0f * (n - i)) / 255.0f}, lw,
                  false);
    }
    if (b.w >= 1 && b.h >= 1)
      StrokeRound(ctx, b, r, Col{accent.r, std::min(accent.g + 40 / 255.0f, 1.0f), 40 / 255.0f, 230 / 255.0f},
                  compact ? 2.4f : 3.4f, false);
  }
  if (b.w >= 1 && b.h >= 1) {
    FillRound(ctx, b, r, glow ? look.fillAlt : look.fill);
    if (msg.kind == "game") FillRound(ctx, b, r, ColBytes(52, 211, 153, 56));
  }
  StrokeThemeCard(ctx, b, look, accent, compact, false);

  const float p = compact ? 10.0f : 12.0f;
  const bool timerKind = msg.kind == "shoutout" || msg.kind == "photo" || msg.kind == "tip";
  // Keeps a strip at the bottom free for the timer bar, which is drawn later as separate quads.
  // The three kinds must stay the same as in HeroTimerShown, or text runs under the bar or gives
  // up room for no bar. A card 300 pixels high reserves 21.
  const float band = (!compact && frame.heroTimer && timerKind) ? std::max(std::min(0.07f * b.h, 22.0f), 14.0f) : 0.0f;
  float tx = b.x + 12, tw = std::max(b.w - 22, 8.0f), ty = b.y + p;
  const float th = std::max(b.h - 2 * p - band, 8.0f);
  // Theme decoration at the left edge takes its room from the text area, so the start moves right
  // and the width shrinks by the same amount.
  if (look.barWidth > 0.5f) {
    tx += look.barWidth;
    tw = std::max(tw - look.barWidth, 8.0f);
  }
  if (look.kind == 4) {
    tx += 8;
    tw = std::max(tw - 8, 8.0f);
  }

  // The clip holds text and emoji inside the rounded shape. It must be undone before the chips are
  // painted, since they reach past the bubble's edge.
  ctx->save();
  ClipRound(ctx, b, r);
  std::string shown = msg.text;
  bool photoOnly = false;
  // Filler text is dropped only once the photo is there; until then it stays as the body, so the
  // bubble is not left blank.
  if (photo && msg.kind == "photo") {
    if (PhotoFillerText(shown)) shown.clear();
    photoOnly = shown.empty();
  }
  // Dimensions of at least 1 keep the scale divisions below from dividing by zero.
  const float phw = static_cast<float>(std::max(photo ? photo->w : 1, 1));
  const float phh = static_cast<float>(std::max(photo ? photo->h : 1, 1));
  // The photo stands left of the text, which keeps at least 36 % of the width or 48 pixels. In the
  // feed with tw 400, th 100 and text scale 1, the side is min(256, 100) = 100, so an 800 x 600
  // photo is scaled by 0.125 to 100 x 75 and sits 12.5 pixels below the top of the area.
  if (photo && !photoOnly) {
    const float cap = compact ? th : std::min(0.46f * tw, th);
    const float base =
        (!msg.text.empty() || !msg.name.empty()) ? std::min((compact ? 0.46f : 0.55f) * tw, cap) : cap;
    const float side = std::min(std::max(tw - std::max(0.36f * tw, 48.0f), 18.0f), s * base);
    const float S = std::max(std::min(th, side), 18.0f);
    const float k = std::min(S / phh, S / phw);
    const float pw = std::max(phw * k, 8.0f), ph = std::max(phh * k, 8.0f);
    photoSlots.push_back(PhotoSlot{msg.photo, Box{tx, ty + (th - ph) / 2, pw, ph}});
    tx = tx + pw + 8;
    tw = std::max(b.x + b.w - tx - p, 8.0f);
  }
  // A missing name becomes "Guest", while a name that is not valid UTF-8 decodes to empty and the
  // sender row is left out altogether.
  const QString sender = msg.name.empty() ? QStringLiteral("Guest") : FromUtf8(msg.name);
  const QString body = FromUtf8(shown);
  const std::vector<ReactItem> reacts = DecodeReacts(msg.reactions);
  // The reaction chips hang into the bubble's lower part, laid out by their
  // measured widths and never over each other; the featured card may wrap
  // them onto a second row. The text ends above their top row so that a
  // larger text scale never hides it under them.
  const float chipH = (compact ? 20.0f : 28.0f) * s;
  // Without a timer strip the chips hang below the bubble, 7 pixels in the feed and 4 on the
  // featured card; with one they end 2 pixels into the strip unless chipsAbove raises them
  // further.
  float rowBottom = band > 0 ? b.y + b.h - band + 2 : b.y + b.h + (compact ? 7.0f : 4.0f);
  if (chipsAbove > 0) rowBottom = std::min(rowBottom, chipsAbove);
  TextStyle chip = FamilyStyle("Helvetica Neue", compact ? 11.0f : 16.0f, Col{1, 1, 1, 1}, false, true);
  chip.lineHeight = 1.0f;
  // Labels and widths are filled in step, so the item index of a ChipBox is valid for both.
  std::vector<QString> chipLabels;
  std::vector<float> chipWidths;
  const float cpad = (compact ? 7.0f : 10.0f) * s;
  for (const ReactItem& it : reacts) {
    chipLabels.push_back(ChipLabel(it));
    chipWidths.push_back(std::max(static_cast<float>(MeasureText(chipLabels.back(), 400, chip).width()) + 2 * cpad,
                                  chipH));
  }
  // A second row only where the card keeps room for text above it.
  const int chipRows = !compact && b.h >= 8 * chipH ? 2 : 1;
  // At text scale 1 a featured chip is 28 pixels high, so a second row needs a card of at least
  // 224 pixels.
  const std::vector<ChipBox> chips =
      LayoutChips(chipWidths, b.x - (compact ? 7.0f : 2.0f), b.x + b.w - 8, rowBottom, chipH, (compact ? 4.0f : 6.0f) * s,
                  chipRows);
  float rowTop = rowBottom - chipH;
  for (const ChipBox& c : chips) rowTop = std::min(rowTop, c.box.y);
  // How far the top chip row reaches into the text area. A feed bubble 100 pixels high at y 0 has
  // its text area end at 90, and its chips span 87 to 107, so 3 pixels are cut from the text.
  const float chipCut = reacts.empty() ? 0.0f : std::max(b.y + p + th - rowTop, 0.0f);

  TextStyle bodyStyle;
  bodyStyle.size = 16;
  bodyStyle.bold = true;
  bodyStyle.wrap = true;
  bodyStyle.font = look.font;
  bodyStyle.col = venue ? look.textAlt : look.text;

  if (photoOnly) {
    const float nameSize = compact ? std::max(std::min(0.16f * th, 15.0f), 10.0f)
                                   : std::max(std::min(0.065f * th, 28.0f), 16.0f);
    const float rowH = sender.isEmpty() ? 0.0f
                                        : DrawFromRow(ctx, msg, sender, tx, ty, tw, nameSize, compact ? 9.0f : 14.0f,
                                                      accent, look.font);
    const float chipsH = reacts.empty() ? 0.0f : (compact ? 20.0f : 28.0f) * s;
    const float topY = ty + rowH + (rowH > 0 ? (compact ? 4.0f : 8.0f) : 0.0f);
    // Keeps a full chip height free below the photo even where the chips overlap the area by less,
    // so the photo does not end up under them.
    const float bottom = ty + th - std::max(chipsH, chipCut);
    const float W = std::max(tw, 8.0f), H = std::max(bottom - topY, 8.0f);
    const float k = std::min(H / phh, W / phw);
    const float pw = std::max(phw * k, 8.0f), ph = std::max(phh * k, 8.0f);
    photoSlots.push_back(PhotoSlot{msg.photo, Box{tx + (W - pw) / 2, topY + (H - ph) / 2, pw, ph}});
  } else if (compact) {
    const float rowH = sender.isEmpty() ? 0.0f
                                        : DrawFromRow(ctx, msg, sender, tx, ty, tw,
                                                      std::min(0.22f * th, venue ? 18.0f : 15.0f), 6, accent,
                                                      look.font);
    if (!body.isEmpty()) {
      const float gap = rowH > 0 ? 2.0f : 0.0f;
      const float bh = std::max(th - chipCut - rowH - gap, 10.0f);
      bodyStyle.lineHeight = 1.05f;
      bodyStyle.centred = false;
      bodyStyle.wordFloor = kFeedWordFloor;
      // The upper limit follows the height left over, so a short message grows until it fills its
      // slot, up to 28 pixels or 32 for venue messages.
      bodyStyle.size = FitText(body, Box{0, 0, tw, bh}, bodyStyle, 4,
                               std::max(std::min(0.95f * bh, venue ? 32.0f : 28.0f), 4.0f));
      DrawText(ctx, body, Box{tx, ty + rowH + gap, tw, bh}, bodyStyle, true);
    }
  } else {
    // The unclamped size goes to DrawFromRow, which applies the same minimum of 12 itself; the
    // clamped one only estimates the row for the centring.
    const float nameRaw = sender.isEmpty() ? 0.0f : std::min(0.12f * tw, 0.16f * th);
    const float nameH = sender.isEmpty() ? 0.0f : std::max(nameRaw, 12.0f);
    const float gap = (!sender.isEmpty() && !body.isEmpty()) ? std::max(0.03f * th, 6.0f) : 0.0f;
    bodyStyle.lineHeight = 1.12f;
    bodyStyle.centred = true;
    bodyStyle.wordFloor = kFeaturedWordFloor;
    float bh = 0;
    if (!body.isEmpty()) {
      const float ah = std::max(th - chipCut - nameH - gap, 16.0f);
      bodyStyle.size = FitText(body, Box{0, 0, tw, ah}, bodyStyle, 12, std::max(std::min(0.62f * tw, 0.92f * ah), 14.0f));
      const float mh = static_cast<float>(MeasureText(body, tw, bodyStyle).height());
      // The measured height replaces the available one so that the block can be centred, but it
      // never exceeds the room it was fitted to.
      bh = std::min(std::max(1.05f * bodyStyle.size, mh), ah);
    }
    float total = nameH + bh;
    if (nameH > 0 && bh > 0) total += gap;
    // Centres sender and body as one block above the chips. With th 300, chipCut 20, a name of 36,
    // a gap of 9 and a body of 160, the block is 205 high and moves down by (280 - 205) / 2 =
    // 37.5.
    ty += std::max((th - chipCut - total) / 2, 0.0f);
    if (!sender.isEmpty()) {
      const float rowH = DrawFromRow(ctx, msg, sender, tx, ty, tw, nameRaw, 12, accent, look.font);
      ty += rowH + (bh > 0 ? gap : 0.0f);
    }
    if (!body.isEmpty()) DrawText(ctx, body, Box{tx, ty, tw, bh}, bodyStyle, true);
  }
  ctx->restore();

  if (reacts.empty()) return;
  for (const ChipBox& c : chips) {
    FillRound(top, c.box, 0.45f * chipH, ColBytes(12, 12, 20, compact ? 225 : 235));
    StrokeRound(top, c.box, 0.45f * chipH, Col{1, 1, 1, 1}, compact ? 1.4f : 1.8f, false);
    DrawText(top, chipLabels[c.item], c.box, chip, true);
  }
  // The flag is only ever raised here, so one flag started at false can collect the result over
  // many bubbles.
  if (usedTop) *usedTop = true;
}

// Maps slots from canvas to output pixels: a 960 pixel canvas shown 480 wide halves each x and
// width. Each photo is looked up again by its path on every draw, and a slot without a texture is
// skipped.
void DrawPhotos(OverlayMetal::Impl& impl, const std::vector<PhotoSlot>& slotList, float x, float y, float w, float h,
                int canvasW, int canvasH, int viewW, int viewH, float alpha) {
  if (canvasW <= 0 || canvasH <= 0 || slotList.empty()) return;
  const float sx = w / canvasW, sy = h / canvasH;
  for (const PhotoSlot& slot : slotList) {
    auto photo = PhotoForPaint(impl, slot.path, nullptr);
    if (!photo || !photo->tex) continue;
    DrawQuad(impl, nullptr, true, photo->tex, x + slot.box.x * sx, y + slot.box.y * sy, slot.box.w * sx,
             slot.box.h * sy, viewW, viewH, Col{1, 1, 1, 1}, alpha);
  }
}

// Without this the bubble's fill would show through a photo drawn with alpha below 1. Edges are
// rounded outwards and clamped to the canvas, so a slot from 10.4 to 30.4 clears the pixels 10 to
// 30.
void ClearUnderPhotos(Canvas& canvas, const std::vector<PhotoSlot>& slotList) {
  if (canvas.px.empty()) return;
  for (const PhotoSlot& s : slotList) {
    const int x0 = std::max(static_cast<int>(std::floor(s.box.x)), 0);
    const int x1 = std::min(static_cast<int>(std::ceil(s.box.x + s.box.w)), canvas.w);
    const int y0 = std::max(static_cast<int>(std::floor(s.box.y)), 0);
    const int y1 = std::min(static_cast<int>(std::ceil(s.box.y + s.box.h)), canvas.h);
    for (int y = y0; y < y1; ++y)
      if (x1 > x0) std::fill_n(canvas.px.begin() + (static_cast<ptrdiff_t>(y) * canvas.w + x0) * 4, (x1 - x0) * 4, 0);
  }
}
