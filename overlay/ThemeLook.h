// Theme looks and the rounded shapes every card is framed with.
#pragma once

#include <string>

#include "overlay/DrawTypes.h"

class QColor;
class QPainter;
struct OverlayFrame;

struct ThemeLook {
  int kind = 0;  // 0 club, 1 wedding, 2 event, 3 lounge, 4 garden, 5 neon
  Col fill;
  Col fillAlt;
  Col text;
  Col textAlt;
  Col line;
  Col lineAlt;
  float radius = 22;
  float radiusSmall = 14;
  float barWidth = 5;  // 0.5 or less: no accent bar
  int border = 0;      // 0 to 4, see StrokeThemeCard
  const char* font = "Helvetica Neue";
};

// The look of the frame's theme ("club" for any name it does not know).
ThemeLook LookFor(const OverlayFrame& frame);
// The same from the theme name alone.
ThemeLook LookForTheme(const std::string& theme);

// The colour as Qt's, each part clamped to 0..1.
QColor ToQColor(const Col& c);

// Corner radius of every rounded shape: max(min(min(w, h) * 0.45, r), 4).
float RoundRadius(float w, float h, float r);

void StrokeThemeCard(QPainter* ctx, const Box& box, const ThemeLook& look, const Col& col, bool compact,
                     bool plain);
void ClipRound(QPainter* ctx, const Box& box, float r);
void StrokeRound(QPainter* ctx, const Box& box, float r, const Col& col, float lineWidth, bool inset);
// The filled part (fw wide) of a bar; `gradient` uses the cyan-to-violet bar.
void FillAmount(QPainter* ctx, const Box& box, float fw, float r, bool gradient, const Col& col);
// Fills the rounded box (helper for the painters).
void FillRound(QPainter* ctx, const Box& box, float r, const Col& col);
