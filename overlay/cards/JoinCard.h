// The join card (QR code of the join address, wordmark, card line) and the
// Wi-Fi banner with the cycling QR prompt slides. Painter thread only; the
// composer's entry points are declared in overlay/CardSteps.h.
#pragma once

#include <string>

#include "overlay/DrawTypes.h"

struct OverlayFrame;
class QPainter;

// Host name of the online relay: a join address containing it gets the
// "scan" wording on the default slide. Empty (the default) matches nothing.
std::string& JoinRelayHost();

// The slide shown at clock time t (seconds): its index among the passing
// slides, its fade and its two lines.
struct QrSlideNow {
  int index = 0;
  float alpha = 1.0f;
  std::wstring lineA;
  std::wstring lineB;
};
QrSlideNow QrSlideAt(const OverlayFrame& frame, double t);

// Cache key of the join card for a join box of the given output size.
std::string JoinCardKey(const OverlayFrame& frame, const Box& joinBox);

// Where the join card's parts go on a canvas of cw x ch (card included).
struct JoinLayout {
  Box card;       // the card box
  Box qr;         // the QR square
  bool hasColumn = false;
  Box column;     // text column (valid when hasColumn)
  Box extended;   // extended column
  bool wide = false;
};
JoinLayout JoinCardLayout(int canvasW, int canvasH, bool captionHidden);

// Paints the QR code of `text` into the square at (x, y) of `side` pixels:
// white square, modules in (12, 12, 16), 7 % quiet margin. False when the
// text does not fit a QR code (the white square stays).
bool PaintQrSquare(QPainter* ctx, const std::string& text, float x, float y, float side);
