// Join card and Wi-Fi banner: the QR prompt slide clock, the card's key and
// painting, and the banner's own small texture.
#include "overlay/cards/JoinCard.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <qrcodegen/qrcodegen.hpp>
#include <string>
#include <vector>

#include "overlay/CardKeys.h"
#include "overlay/CardSteps.h"
#include "overlay/Composer.h"
#include "overlay/PaintHelpers.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"
#include "plugin/frame/OverlayFrame.h"

namespace {

// Full time of one slide, both fades included. With kFadeSec at 0.7 the slide stands at full
// strength from 0.7 s to 5.0 s.
constexpr double kSlideSec = 5.7;
constexpr double kFadeSec = 0.7;

// Clamped ease with no slope at either end, so a fade starts and stops without a jolt: 0.25 gives
// 0.156 and 0.5 gives 0.5.
float Smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(x * x * (3 - 2 * x));
}

// Text scale in whole hundredths (1.25 gives "125"), so float noise below that step does not force
// a repaint.
std::string TsKey(const OverlayFrame& f) {
  return std::to_string(RoundHalfAway(static_cast<double>(f.textScale) * 100));
}

// The trimmed wordmark: the smallest part holding every pixel of alpha 17 or more.
QImage TrimmedMark(const QImage& src) {
  // Four bytes per pixel with alpha last, which is what the scan below relies on when it reads
  // byte x * 4 + 3.
  QImage img = src.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (img.isNull()) return src;
  // The bounds start inside out, so the first pixel that passes sets all four, and x1 stays -1
  // when none does.
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y) {
    const uint8_t* row = img.constScanLine(y);
    for (int x = 0; x < img.width(); ++x) {
      if (row[x * 4 + 3] < 17) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // A picture with nothing above the alpha limit is returned whole instead of as an empty cut.
  if (x1 < 0) return src;
  // Both bounds are inclusive, hence the + 1: columns 3 to 10 make a width of 8.
  return src.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace

// The returned reference is writable: setting the host means assigning to it. The string lives as
// long as the program.
std::string& JoinRelayHost() {
  static std::string host;
  return host;
}

// Works out the slide from the frame and the clock alone and keeps no state between calls. It
// gathers the prompts that are on, drops those whose features are off, then lets t pick one and
// its place in the fade.
QrSlideNow QrSlideAt(const OverlayFrame& frame, double t) {
  struct Slide {
    std::wstring a, b;
    int mask = 0;
  };
  std::vector<Slide> all;
  for (const auto& p : frame.qrPrompts)
    if (p.on) all.push_back(Slide{p.lineA, p.lineB, p.featureMask});
  // The default slide stands in only when no prompt is on at all. Prompts that are on but filtered
  // out are handled further down.
  if (all.empty()) {
    const std::string& relay = JoinRelayHost();
    // A plain substring search: the host may stand anywhere in the address. The empty check is
    // needed because an empty string would be found in every address.
    const bool online = !relay.empty() && frame.joinUrl.find(relay) != std::string::npos;
    all.push_back(Slide{online ? L"SCAN THIS CODE" : L"JOIN THE VENUE WI-FI AND SCAN THIS CODE",
                        L"It opens on your phone", 0});
  }
  // One bit per feature, matched against the slide's mask. A mask of 6 passes when requests (2) or
  // photos (4) are allowed, and a mask of 0 passes whatever is allowed.
  const int features = (frame.allowMessages ? 1 : 0) | (frame.allowRequests ? 2 : 0) | (frame.allowPhotos ? 4 : 0) |
                       (frame.tipEnabled ? 8 : 0) | (frame.allowReactions ? 16 : 0);
  // Holds pointers into `all`, so nothing may be added to `all` from here on.
  std::vector<const Slide*> pass;
  for (const auto& s : all)
    if ((!s.a.empty() || !s.b.empty()) && (s.mask == 0 || (s.mask & features) != 0)) pass.push_back(&s);
  QrSlideNow now;
  // With every slide filtered out or blank, the first one is shown anyway, at index 0 and full
  // alpha, without cycling.
  if (pass.empty()) {
    now.lineA = all.front().a;
    now.lineB = all.front().b;
    return now;
  }
  t = std::max(t, 0.0);
  // Whole slides elapsed so far. At t = 13 that is 2, leaving p = 13 - 11.4 = 1.6, so with three
  // passing slides the third one shows at full alpha.
  const double cycles = std::trunc(t / kSlideSec);
  const long long n = static_cast<long long>(pass.size());
  // The remainder is taken while still a double, so a very large clock value is brought into range
  // before it becomes an integer.
  long long idx = static_cast<long long>(std::fmod(cycles, static_cast<double>(n)));
  if (idx < 0) idx += n;
  const double p = t - cycles * kSlideSec;
  // Fade in, hold, fade out. p = 0.35 and p = 5.35 both lie halfway through a fade and give 0.5.
  // Alpha is 0 where one slide hands over to the next, which hides the change of text.
  if (p < kFadeSec)
    now.alpha = Smoothstep(p / kFadeSec);
  else if (p < kSlideSec - kFadeSec)
    now.alpha = 1.0f;
  else
    now.alpha = 1.0f - Smoothstep((p - (kSlideSec - kFadeSec)) / kFadeSec);
  now.index = static_cast<int>(idx);
  now.lineA = pass[static_cast<size_t>(idx)]->a;
  now.lineB = pass[static_cast<size_t>(idx)]->b;
  return now;
}

// Copies the current slide into impl, where PaintWifiBanner reads the lines and the index. It has
// to run before that painter, or the banner is painted with the previous slide.
void TickQrCopy(OverlayMetal::Impl& impl, const OverlayFrame& frame) {
  QrSlideNow s = QrSlideAt(frame, NowSec());
  impl.qrSlide = s.index;
  impl.qrSlideAlpha = s.alpha;
  impl.qrLineA = std::move(s.lineA);
  impl.qrLineB = std::move(s.lineB);
}

// A notice takes over the whole card, so it leaves no room for the banner.
bool JoinCaptionShown(const OverlayFrame& frame) { return !frame.qrCaptionHidden && frame.joinNotice.empty(); }

bool JoinCardShown(const OverlayFrame& frame) {
  return frame.showQr && (!frame.joinUrl.empty() || !frame.joinNotice.empty());
}

// PaintJoinCard compares this text with the key stored on its texture and repaints on a
// difference. PaintWifiBanner builds its own key on top of it, so a change here repaints the
// banner too. Anything new that alters the card's look has to be added here.
std::string JoinCardKey(const OverlayFrame& f, const Box& joinBox) {
  std::string k;
  k.reserve(256);
  k += f.joinUrl;
  k += "|";
  k += f.joinNotice;
  k += "|";
  k += f.qrCardLine;
  k += "|";
  k += f.theme;
  // Layout editing adds an outline to the card, so switching it on or off needs a repaint.
  if (f.editLayout) k += "e";
  k += SizeKey(joinBox);
  k += FileStamp(f.logoPath);
  k += "|mark";
  k += FileStamp(WordmarkFile(f.logoPath));
  if (f.qrCaptionHidden) k += "|nocap";
  k += "|ts" + TsKey(f);
  // Each prompt goes in as a hash, which keeps the key short. Unsigned arithmetic wraps harmlessly
  // on long lines. A prompt that is on with line A "ab" and no line B goes 1, 130, 4388.
  for (const auto& p : f.qrPrompts) {
    uint32_t h = p.on ? 1u : 0u;
    for (wchar_t c : p.lineA) h = h * 33u + static_cast<uint32_t>(c);
    for (wchar_t c : p.lineB) h = h * 33u + static_cast<uint32_t>(c);
    k += "|" + std::to_string(h);
  }
  if (f.allowMessages) k += "m";
  if (f.allowRequests) k += "r";
  if (f.allowPhotos) k += "p";
  return k;
}

// Places the parts inside a card inset by 8 pixels on each side. A 616 x 416 canvas gives a 600 x
// 400 card with pad 18, a QR side of 312 and a text column 234 wide and 364 high. The lower limits
// keep sizes positive on tiny canvases, where parts may then overlap.
JoinLayout JoinCardLayout(int canvasW, int canvasH, bool captionHidden) {
  JoinLayout L;
  const float cw = static_cast<float>(canvasW - 16), ch = static_cast<float>(canvasH - 16);
  L.card = Box{8, 8, cw, ch};
  const float pad = std::max(0.045f * std::min(cw, ch), 10.0f);
  // Without a caption the QR square is centred and hasColumn stays false, which makes
  // PaintJoinCard skip the wordmark, banner and card line.
  if (captionHidden) {
    const float side = std::max(std::min(cw, ch) - 2 * pad, 32.0f);
    L.qr = Box{8 + (cw - side) / 2, 8 + (ch - side) / 2, side, side};
    return L;
  }
  L.hasColumn = true;
  // Side by side only when the card is clearly wider than high and has room for a column;
  // otherwise the text goes below the code.
  if (cw >= 1.12f * ch && cw >= 240) {
    L.wide = true;
    const float T = std::max(0.4f * cw, 110.0f);
    // The tightest of three limits wins: about half the width, what the text column leaves, and
    // the padded height. For a 600 x 400 card these are 312, 315 and 364.
    const float side = std::max(std::min({0.52f * cw, cw - T - 2.5f * pad, ch - 2 * pad}), 36.0f);
    L.qr = Box{pad + 8, (ch - side) / 2 + 8, side, side};
    L.column = Box{pad + 8 + side + pad, pad + 8, std::max(cw - side - 3 * pad, 8.0f), std::max(ch - 2 * pad, 8.0f)};
    const float ex = L.qr.x + side + 8;
    // A roomier box than the column, from 8 pixels past the code to 4 pixels inside the card's
    // edge. PaintJoinCard moves to it when the text is enlarged.
    L.extended = Box{ex, 12, std::max(cw + 4 - ex, 8.0f), std::max(ch - 8, 8.0f)};
  } else {
    // Height set aside for text under the code. A 300 x 500 card reserves 140, yet the width is
    // the tighter limit there and gives a side of 273.
    const float band = std::max(std::min(0.4f * ch, 140.0f), 56.0f);
    const float side = std::max(std::min(ch - band - 2.5f * pad, cw - 2 * pad), 32.0f);
    L.qr = Box{(cw - side) / 2 + 8, pad + 8, side, side};
    const float bottom = L.qr.y + side;
    L.column = Box{pad + 8, bottom + 0.7f * pad, cw - 2 * pad, std::max(ch - side - 2 * pad, 8.0f)};
    const float ey = bottom + 8;
    L.extended = Box{12, ey, std::max(cw - 8, 8.0f), std::max(ch + 4 - ey, 8.0f)};
  }
  return L;
}

bool PaintQrSquare(QPainter* ctx, const std::string& text, float x, float y, float side) {
  if (!ctx || side < 8) return false;
  // The painter's hint is put back at the end. It is off for the code so that module edges stay
  // hard.
  const bool aa = ctx->testRenderHint(QPainter::Antialiasing);
  ctx->setRenderHint(QPainter::Antialiasing, false);
  ctx->fillRect(QRectF(x, y, side, side), QColor(255, 255, 255));
  bool ok = false;
  // encodeText throws when the text exceeds the largest code. The white square is already painted
  // by then and the hint is still restored.
  try {
    const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int n = qr.getSize();
    // The quiet margin on each side: a side of 300 leaves 21 pixels around and 258 for the
    // modules.
    const double q = 0.07 * side;
    const double m = (side - 2 * q) / n;
    const QColor dark(12, 12, 16);
    // Dark modules are drawn half a pixel larger than their pitch, so neighbours overlap and
    // fractional positions leave no white seams.
    for (int my = 0; my < n; ++my)
      for (int mx = 0; mx < n; ++mx)
        if (qr.getModule(mx, my)) ctx->fillRect(QRectF(x + q + mx * m, y + q + my * m, m + 0.5, m + 0.5), dark);
    ok = true;
  } catch (const std::exception&) {
    ok = false;  // too long for a QR code: the white square stays
  }
  ctx->setRenderHint(QPainter::Antialiasing, aa);
  return ok;
}

// Besides the card's texture, this sets wifiBox, wifiFont and wifiRgb, from which PaintWifiBanner
// works, so it must come first in a pass. When the key is unchanged those values stay as the last
// paint left them.
void PaintJoinCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  if (frame.dragging || !JoinCardShown(frame)) return;
  const std::string key = JoinCardKey(frame, pass.joinBox);
  if (key == impl.qrTex.key) return;
  int CW = 0, CH = 0;
  CardCanvasSize(pass.joinBox, 64, 64, 960, &CW, &CH);
  Canvas canvas;
  if (!canvas.Begin(CW, CH, true)) return;
  QPainter* ctx = canvas.ctx.get();
  const ThemeLook look = LookFor(frame);
  const Col accent = AccentFor("shoutout", frame.colors);
  const JoinLayout L = JoinCardLayout(CW, CH, frame.qrCaptionHidden);
  const float cw = L.card.w, ch = L.card.h;
  if (cw >= 1 && ch >= 1) {
    FillRound(ctx, L.card, look.radius, look.fill);
    StrokeThemeCard(ctx, L.card, look, accent, false, true);
  }
  if (!frame.joinNotice.empty()) {
    // No address to offer: the notice fills the card, its first line as the
    // headline; no QR code leads anywhere.
    impl.wifiBox = Box{};
    // Without a line break, cut is npos and substr returns the whole notice as the headline, with
    // an empty body.
    const size_t cut = frame.joinNotice.find('\n');
    const std::string head = frame.joinNotice.substr(0, cut);
    const std::string body = cut == std::string::npos ? std::string() : frame.joinNotice.substr(cut + 1);
    const float pad = std::max(0.06f * std::min(cw, ch), 8.0f);
    const Box inner{L.card.x + pad, L.card.y + pad, std::max(cw - 2 * pad, 8.0f), std::max(ch - 2 * pad, 8.0f)};
    // The headline takes 24 % of the height and the body starts at 30 %, which leaves a gap of 6
    // %.
    const Box headBox{inner.x, inner.y, inner.w, 0.24f * inner.h};
    const Box bodyBox{inner.x, inner.y + 0.3f * inner.h, inner.w, 0.7f * inner.h};
    TextStyle st = FamilyStyle(look.font, 16, accent, true, true);
    st.size = FitText(QString::fromStdString(head), headBox, st, 8, std::max(0.5f * headBox.h, 8.0f));
    Label(ctx, head, headBox, st);
    st.bold = false;
    st.col = look.text;
    st.size = FitText(QString::fromStdString(body), bodyBox, st, 6, std::max(0.2f * bodyBox.h, 6.0f));
    Label(ctx, body, bodyBox, st);
    if (UploadCanvas(impl.device.get(), impl.qrTex, canvas, false)) impl.qrTex.key = key;
    return;
  }
  PaintQrSquare(ctx, frame.joinUrl, L.qr.x, L.qr.y, L.qr.w);

  if (L.hasColumn) {
    Box col = L.column;
    // Wordmark, trimmed of its transparent margins.
    QImage mark;
    const std::string markRef = WordmarkFile(frame.logoPath);
    if (!markRef.empty()) {
      QImage raw = ImageFile(markRef);
      if (!raw.isNull()) mark = TrimmedMark(raw);
    }
    // These stay 0 without a wordmark, so the sums below need no separate case.
    float markW = 0, markH = 0, markGap = 0;
    if (!mark.isNull()) {
      const float aspect = static_cast<float>(std::max(mark.width(), 1)) / std::max(mark.height(), 1);
      // Height is chosen first, then width follows from the aspect. In a 234 x 364 column the
      // height is 42; an aspect of 8 would need 336 across, so it falls back to 234 x 29.25.
      markH = std::min({0.38f * col.w, 42.0f, 0.28f * col.h});
      markW = markH * aspect;
      if (markW > col.w) {
        markW = col.w;
        markH = markW / aspect;
      }
      markGap = std::max(0.18f * markH, 6.0f);
    }
    const float capH = std::clamp(0.18f * col.h, 14.0f, 28.0f);
    const float capGap = std::max(0.2f * capH, 4.0f);
    // The banner takes what the mark, card line and gaps leave, so the block fills the column
    // exactly unless the minimum of 8 applies.
    const float bannerH = std::max(col.h - markH - markGap - capH - capGap, 8.0f);
    const float block = markH + markGap + bannerH + capH + capGap;
    float s = std::clamp(g_tvTextScale, 0.25f, 4.0f);
    // The text scale may enlarge the block only as far as the extended box holds it. At scale 1.5,
    // a 364 high block in a 392 high box ends up at about 1.08.
    if (block > 1) s = std::min(s, L.extended.h / block);
    if (markW > 1) s = std::min(s, L.extended.w / markW);
    // Within 2 % of full size the column is left as laid out. Beyond that, an enlarged block moves
    // to the extended box, a reduced one stays in the column, and both are centred in height.
    if (std::fabs(s - 1) > 0.02f) {
      const Box base = s > 1 ? L.extended : L.column;
      col.x = base.x;
      col.w = base.w;
      col.y = base.y + std::max((base.h - block * s) / 2, 0.0f);
      col.h = base.h;
    }
    float y = col.y;
    if (!mark.isNull() && markW * s >= 1 && markH * s >= 1) {
      const float dw = markW * s, dh = markH * s;
      ctx->save();
      ctx->setRenderHint(QPainter::SmoothPixmapTransform, true);
      ctx->drawImage(QRectF(col.x + (col.w - dw) / 2, y, dw, dh), mark);
      ctx->restore();
    }
    y += markH * s + markGap * s;
    // Only the place is reserved here, in canvas pixels; the slide text itself has its own
    // texture.
    impl.wifiBox = Box{col.x, y, col.w, std::max(bannerH * s, 8.0f)};
    impl.wifiFont = (look.font && *look.font) ? look.font : "Helvetica Neue";
    // Turns a 0..1 channel into a byte, clamped in case a colour lies outside that range; 0.5
    // becomes 128.
    auto byte = [](float c) { return std::clamp(RoundHalfAway(static_cast<double>(c) * 255), 0, 255); };
    impl.wifiRgb = (byte(look.text.r) << 16) | (byte(look.text.g) << 8) | byte(look.text.b);
    if (!frame.qrCardLine.empty()) {
      TextStyle st;
      st.size = 16;
      st.lineHeight = 1.2f;
      st.bold = true;
      st.wrap = false;
      st.centred = true;
      st.middle = true;
      st.font = look.font;
      st.col = accent;
      const QString line = QString::fromUtf8(frame.qrCardLine.c_str());
      st.size = FitText(line, Box{0, 0, col.w, capH * s}, st, 8, std::max(0.82f * capH * s, 8.0f));
      Label(ctx, frame.qrCardLine, Box{col.x, y + bannerH * s + capGap * s, col.w, capH * s}, st);
    }
  } else {
    // An empty box makes PaintWifiBanner return early, so no banner is painted from an older
    // layout.
    impl.wifiBox = Box{};
  }
  if (frame.editLayout && cw >= 8 && ch >= 8)
    StrokeRound(ctx, L.card, std::clamp(0.04f * std::min(cw, ch), 8.0f, 18.0f), ColBytes(255, 122, 24), 6, true);
  // The key is stored only after a successful upload, so a failed one is tried again on the next
  // pass.
  if (UploadCanvas(impl.device.get(), impl.qrTex, canvas, false)) impl.qrTex.key = key;
}

// The banner has a texture of its own so that a slide change repaints this small area and not the
// QR code and wordmark.
void PaintWifiBanner(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass) {
  if (!JoinCaptionShown(frame) || frame.dragging || !JoinCardShown(frame)) return;
  // Written as a negated test so that a NaN size is turned away as well.
  if (!(impl.wifiBox.w > 8 && impl.wifiBox.h > 8)) return;
  // The slide's index is part of the key but its alpha is not, so a running fade causes no
  // repaint.
  const std::string key = JoinCardKey(frame, pass.joinBox) + "|" + std::to_string(impl.qrSlide) + "|s" + TsKey(frame);
  if (key == impl.wifiTex.key) return;
  const int BW = std::max(RoundHalfAway(impl.wifiBox.w), 8), BH = std::max(RoundHalfAway(impl.wifiBox.h), 8);
  Canvas canvas;
  if (!canvas.Begin(BW, BH, true)) return;
  TextStyle st;
  st.lineHeight = 1.2f;
  st.bold = true;
  st.wrap = true;
  st.centred = true;
  st.middle = false;
  // Borrows the characters of wifiFont, which therefore must not change while st is in use.
  st.font = impl.wifiFont.c_str();
  st.col = ColBytes((impl.wifiRgb >> 16) & 0xFF, (impl.wifiRgb >> 8) & 0xFF, impl.wifiRgb & 0xFF);
  const QString a = NsW(impl.qrLineA), b = NsW(impl.qrLineB);
  // Searches for the largest size at which both lines fit, from 8 up to a limit set by the box.
  // For 234 x 281 the limit is 37.4, and eight halvings narrow the range to about 0.1 pixel.
  float lo = 8, hi = std::max(std::min({42.0f, 0.34f * BH, 0.16f * BW}), 8.0f);
  float size = 8, gap = 4, ha = 0, hb = 0;
  for (int i = 0; i < 8; ++i) {
    const float mid = (lo + hi) / 2;
    st.size = mid;
    const float ma = static_cast<float>(MeasureText(a, static_cast<float>(BW), st).height());
    const float mb = static_cast<float>(MeasureText(b, static_cast<float>(BW), st).height());
    const float g = std::max(0.22f * mid, 3.0f);
    if (ma + g + mb <= BH + 1) {
      // The heights and gap are kept together with the size that fitted, since the last size tried
      // may be one that did not.
      lo = mid;
      size = mid;
      ha = ma;
      hb = mb;
      gap = g;
    } else {
      hi = mid;
    }
  }
  st.size = size;
  // Centres the two lines as one block; the lower limit of 0 keeps the first line from starting
  // above the texture.
  const float top = std::max((BH - (ha + gap + hb)) / 2, 0.0f);
  const float fw = static_cast<float>(BW);
  DrawText(canvas.ctx.get(), a, Box{0, top, fw, ha + 2}, st, true);
  DrawText(canvas.ctx.get(), b, Box{0, top + ha + gap, fw, std::max(BH - (top + ha + gap), 8.0f)}, st, true);
  if (UploadCanvas(impl.device.get(), impl.wifiTex, canvas, false)) impl.wifiTex.key = key;
}
