// Text measuring, fitting and drawing for the overlay's painters.
//
// Sizes are points before the TV text scale g_tvTextScale; the family names
// are the ones the looks use ("Helvetica Neue", "Palatino", "Georgia",
// "Avenir Next", "Apple Color Emoji"), mapped to installed fonts by
// TvFontFamily. Painter thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "overlay/DrawTypes.h"

class QPainter;

struct TextStyle {
  float size = 16;
  float lineHeight = 0;    // 0.5 or less: 1.2
  bool bold = false;
  bool wrap = true;        // false: lines are clipped at the box edge
  bool centred = false;
  bool middle = false;     // DrawText centres the text block vertically
  const char* font = nullptr;  // null or empty: "Helvetica Neue"
  Col col{1, 1, 1, 1};
  // The smallest size (before the text scale) a wrapped text may take to keep
  // a word whole on its line. Fitting and shrinking count every word whole
  // that fits the line at this size; a longer word breaks across lines
  // between grapheme clusters instead of shrinking the whole text. 0 or less
  // means 4, the smallest size the helpers ever set.
  float wordFloor = 0;
};

// Multiplies every text size when the text is set; 1.0 at load.
// One per painter thread: the composer sets it for the paint in hand.
extern thread_local float g_tvTextScale;

// The installed family that stands for a family name of the looks.
QString TvFontFamily(const char* family);

// A text ready to be laid out: font, colour and paragraph settings. Set the
// members before the first Suggest or Draw: the layout made for a width is
// kept, so that measuring and then drawing at that width lays out once.
struct TextSetter {
  TextSetter();
  ~TextSetter();
  TextSetter(const TextSetter&) = delete;
  TextSetter& operator=(const TextSetter&) = delete;

  QString text;
  // Font changes over parts of the text (the emoji clusters).
  QList<QTextLayout::FormatRange> formats;
  QFont font;
  QColor color;
  bool wrap = true;
  bool centred = false;
  double lineHeight = 1.2;
  // Font pixel size under which no word is counted whole (see
  // TextStyle::wordFloor).
  double wordFloorPx = 4;
  // The paragraph's direction: Auto takes it from the first strong letter;
  // a line of several fields (see IsolateFields) has it set.
  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
  // Size of the laid-out text within width maxW (height at most 8000).
  QSizeF Suggest(double maxW) const;
  // Start and length in `text` of each line laid out at width w.
  std::vector<std::pair<int, int>> LineRanges(double w) const;
  // Lays out and draws the text in the rectangle, lines from its top: the
  // whole lines that fit the height, and the first line always. Returns true
  // when every line was drawn and none is wider than w.
  bool Draw(QPainter* p, double x, double y, double w, double h) const;
  // Where a cursor before `text` index i stands on its line, from the box's
  // left edge, laid out at width w.
  double CursorX(int i, double w) const;

 private:
  // The text laid out for width w (made on the first call for w).
  const QTextLayout& LaidOut(double w) const;
  mutable std::unique_ptr<QTextLayout> laid_;
  mutable double laidWidth_ = -1;
  mutable QSizeF laidSize_;
  // Where break chances were put into the laid-out text (its indices).
  mutable std::vector<int> laidBreaks_;
};

// A line that joins fields, such as a name, a separator (" · ", " — ", a
// run of blanks) and the system's own words, and mixes right-to-left letters
// with others, gets each field isolated (FSI ... PDI) so that every name or
// title keeps its own direction in its place; the line itself then reads left
// to right unless every field is right-to-left. Other texts come back as they
// are, with Auto.
QString IsolateFields(const QString& text, Qt::LayoutDirection* direction);

std::unique_ptr<TextSetter> MakeSetter(const QString& text, const TextStyle& style);
// A card text style: the family at the size, line height 1.2, centred
// vertically in its box.
TextStyle FamilyStyle(const char* family, float size, const Col& col, bool wrap, bool bold, bool centred = true);
// (0, 0) for empty text. Sizes measured before on this thread are
// remembered, not laid out again.
QSizeF MeasureText(const QString& text, float maxW, const TextStyle& style);
// The largest size in [lo, hi] at which the text fits the box (wrapping),
// by bisection to a quarter pixel on the canvas; lo unchanged for empty text
// or a box under 4 px.
float FitText(const QString& text, const Box& box, TextStyle style, float lo, float hi);
// Shrinks the size until the text fits, never under 4 pixels on the canvas
// (whatever the text scale), then draws it from the top of the box (centred
// vertically when style.middle). With `clip` nothing is drawn outside the
// box. Returns true when the whole text was set inside the box (an empty
// text counts as whole; a box under 2 px sets nothing).
bool DrawText(QPainter* ctx, const QString& text, const Box& box, const TextStyle& style, bool clip);
// A text DrawText set: the text, its box, the font size in canvas pixels it
// settled on (the text scale applied) and whether it was set whole.
struct DrawnText {
  QString text;
  Box box;
  float px = 0;
  bool whole = false;
};
// While a list is attached, every DrawText of the calling thread appends to
// it (tests read the sizes a card's texts came out at); null detaches it.
void SetDrawnTextLog(std::vector<DrawnText>* log);
// Texts laid out once are kept per thread (by text, font, size and width)
// and drawn again without a new layout; this empties the calling thread's.
void ForgetLaidTextForTest();
// DrawText of UTF-8 text, clipped; invalid UTF-8 draws nothing (and is not
// whole).
bool Label(QPainter* ctx, const std::string& utf8, const Box& box, const TextStyle& style);
// The smallest size before the text scale that DrawText and FitText set: 4
// pixels on the canvas.
float SmallestTextSize();
