// What every game screen paints with: the card's context, look, content box
// and moment, the text styles of the card and a few plain shapes.
#pragma once

#include "overlay/DrawTypes.h"
#include "overlay/TextStyle.h"
#include "overlay/ThemeLook.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <memory>
#include <string>
#include <vector>

struct Canvas;
struct OverlayFrame;

// The colours that recur on the game card.
namespace gamecol {
inline Col Accent() { return ColBytes(52, 211, 153); }
inline Col Gold(int a = 255) { return ColBytes(250, 204, 21, a); }
inline Col Amber() { return ColBytes(255, 209, 102); }
inline Col SoftWhite() { return ColBytes(226, 232, 240, 220); }
inline Col Orange(int a = 255) { return ColBytes(255, 122, 24, a); }
inline Col White(int a = 255) { return ColBytes(255, 255, 255, a); }
}  // namespace gamecol

// One game paint: the card canvas's context, the look, the content box, the
// canvas size and the moment painted (GameNowMs).
struct GamePaint {
  QPainter* ctx = nullptr;
  Canvas* canvas = nullptr;
  ThemeLook look;
  Box box;  // content box
  int w = 0, h = 0;
  double nowMs = 0;
  // Where texts go while a text layer is painted (null: ctx), or none at
  // all while a kept layer stands in for them.
  QPainter* textCtx = nullptr;
  bool skipText = false;
  // The game is paused and the screen is that of the step it paused in: the
  // pause word stands where the screen's clock would run.
  bool paused = false;
};

// The text of a screen's clock slot: the pause word while paused, else the
// seconds left ("" when none are left).
std::string ClockText(const GamePaint& g, float secondsLeft);

// The texts of a screen that repaints every frame, kept as one transparent
// layer while their key holds (texts cost far more to set than shapes).
struct TextLayer {
  std::string key;
  QImage image;
};

// While alive, the texts of g go into the layer (a new key, or a probe is
// listening) or are skipped (the kept layer shows them); Draw puts the layer
// on the card.
class TextLayerScope {
 public:
  TextLayerScope(GamePaint& g, TextLayer& layer, const std::string& key);
  ~TextLayerScope();
  TextLayerScope(const TextLayerScope&) = delete;
  TextLayerScope& operator=(const TextLayerScope&) = delete;
  void Draw();

 private:
  GamePaint& g_;
  TextLayer& layer_;
  std::unique_ptr<Canvas> canvas_;
  bool drawn_ = false;
};

// "#RRGGBB" (either case) as an opaque colour, else the fallback.
Col HexCol(const std::string& text, const Col& fallback);

// The card's text style: bold, the look's font, line height 1.2, vertically
// centred; centred horizontally unless said otherwise.
TextStyle GameStyle(const GamePaint& g, float size, const Col& col, bool wrap, bool centred = true);

// Label of a UTF-8 text (reported to an attached probe).
void GameLabel(const GamePaint& g, const std::string& text, const Box& box, const TextStyle& style);
// Label at the FitText size between lo and hi for the box.
void GameFitLabel(const GamePaint& g, const std::string& text, const Box& box, TextStyle style, float lo, float hi);

void FillRect(QPainter* p, const Box& b, const Col& c);
void FillEllipse(QPainter* p, const Box& b, const Col& c);
void FillDisc(QPainter* p, double cx, double cy, double r, const Col& c);
void StrokeLine(QPainter* p, double x0, double y0, double x1, double y1, const Col& c, double width);
void FillPolygon(QPainter* p, const std::vector<QPointF>& pts, const Col& c);
// Rounded rectangle with exactly the radius given (callers clamp it).
void FillRoundExact(QPainter* p, const Box& b, double r, const Col& c);
void StrokeRoundExact(QPainter* p, const Box& b, double r, const Col& c, double width);

inline float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
