// What one text costs the painter thread: the labels the game card and the
// cards set (a short bold caption, a wrapped line that has to shrink, a line
// with emoji, a fitted label), each repeated and each never set before, and
// the pieces of the work one by one (the font, its metrics, the layout and
// the drawing), on a 1280 x 720 canvas.
#include <benchmark/benchmark.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <string>

#include "bench/GuiBenchMain.h"
#include "overlay/TextStyle.h"

namespace {

struct Case {
  const char* text;
  Box box;
  float size;
  bool wrap;
  const char* font;
};

const Case kCaption{"GET READY", Box{340, 80, 600, 90}, 56, false, "Helvetica Neue"};
const Case kShrinking{"Happy birthday to the best crew in the bar tonight, see you all on the dance floor",
                      Box{100, 300, 560, 80}, 40, true, "Palatino"};
const Case kEmoji{"\xF0\x9F\x90\x8E Runner 3  \xF0\x9F\x94\xA5 4/1", Box{40, 500, 420, 40}, 26, false,
                  "Helvetica Neue"};

// A feed message with a 110-letter word that has to break, and one with
// joined emoji (rainbow flag, family, skin tone, flag).
const Case kLongWord{"Hey OOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO"
                     " great night",
                     Box{30, 600, 490, 60}, 28, true, "Helvetica Neue"};
const Case kJoined{"Pride \xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88 crew "
                   "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                   "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA tonight",
                   Box{30, 600, 490, 60}, 28, true, "Helvetica Neue"};

TextStyle StyleOf(const Case& c) {
  TextStyle s;
  s.size = c.size;
  s.lineHeight = 1.2f;
  s.bold = true;
  s.wrap = c.wrap;
  s.centred = true;
  s.middle = true;
  s.font = c.font;
  s.col = Col{1, 1, 1, 1};
  return s;
}

struct Canvas720 {
  QImage img{1280, 720, QImage::Format_ARGB32_Premultiplied};
  QPainter p;
  Canvas720() {
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    img.fill(Qt::transparent);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
  }
};

// Label as the painters call it: decode, shrink to fit, centre, draw.
void BM_Label(benchmark::State& state, const Case* c) {
  Canvas720 cv;
  const TextStyle style = StyleOf(*c);
  for (auto _ : state) Label(&cv.p, c->text, c->box, style);
}
BENCHMARK_CAPTURE(BM_Label, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Label, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Label, emoji, &kEmoji)->Unit(benchmark::kMicrosecond);

// Counts up across every run of the program, so that a text made with it
// was never set before.
long gFresh = 0;

// The same with a text never set before (a number appended): nothing of an
// earlier call can be reused.
void BM_LabelNew(benchmark::State& state, const Case* c) {
  Canvas720 cv;
  const TextStyle style = StyleOf(*c);
  for (auto _ : state) Label(&cv.p, std::string(c->text) + " " + std::to_string(++gFresh), c->box, style);
}
BENCHMARK_CAPTURE(BM_LabelNew, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelNew, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LabelNew, emoji, &kEmoji)->Unit(benchmark::kMicrosecond);

// The fitted label of the game card: eight measuring steps, then Label.
void BM_FitThenLabel(benchmark::State& state, const Case* c) {
  Canvas720 cv;
  TextStyle style = StyleOf(*c);
  const QString text = QString::fromUtf8(c->text);
  for (auto _ : state) {
    style.size = FitText(text, c->box, style, 12, c->size);
    Label(&cv.p, c->text, c->box, style);
  }
}
BENCHMARK_CAPTURE(BM_FitThenLabel, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitThenLabel, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);

void BM_FitThenLabelNew(benchmark::State& state, const Case* c) {
  Canvas720 cv;
  TextStyle style = StyleOf(*c);
  for (auto _ : state) {
    const std::string text = std::string(c->text) + " " + std::to_string(++gFresh);
    style.size = FitText(QString::fromStdString(text), c->box, style, 12, c->size);
    Label(&cv.p, text, c->box, style);
  }
}
BENCHMARK_CAPTURE(BM_FitThenLabelNew, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitThenLabelNew, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitThenLabelNew, emoji, &kEmoji)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitThenLabelNew, long_word, &kLongWord)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FitThenLabelNew, joined_emoji, &kJoined)->Unit(benchmark::kMicrosecond);

// A feed message body: fitted between 4 and 28 with the feed's word floor,
// so that a word too long for the line breaks instead of shrinking the text.
void BM_FeedBodyNew(benchmark::State& state, const Case* c) {
  Canvas720 cv;
  TextStyle style = StyleOf(*c);
  style.centred = false;
  style.middle = false;
  style.lineHeight = 1.05f;
  style.wordFloor = 12;
  for (auto _ : state) {
    const QString text = QString::fromUtf8(c->text) + " " + QString::number(++gFresh);
    style.size = FitText(text, c->box, style, 4, c->size);
    DrawText(&cv.p, text, c->box, style, true);
  }
}
BENCHMARK_CAPTURE(BM_FeedBodyNew, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FeedBodyNew, long_word, &kLongWord)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FeedBodyNew, joined_emoji, &kJoined)->Unit(benchmark::kMicrosecond);

// One measurement (what FitText and DrawText repeat).
void BM_Measure(benchmark::State& state, const Case* c) {
  const TextStyle style = StyleOf(*c);
  const QString text = QString::fromUtf8(c->text);
  for (auto _ : state) benchmark::DoNotOptimize(MeasureText(text, c->box.w, style));
}
BENCHMARK_CAPTURE(BM_Measure, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Measure, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Measure, emoji, &kEmoji)->Unit(benchmark::kMicrosecond);

// The pieces, one by one.
void BM_FamilyLookUp(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TvFontFamily("Palatino"));
}
BENCHMARK(BM_FamilyLookUp)->Unit(benchmark::kMicrosecond);

void BM_MakeSetter(benchmark::State& state) {
  const TextStyle style = StyleOf(kCaption);
  const QString text = QString::fromUtf8(kCaption.text);
  for (auto _ : state) benchmark::DoNotOptimize(MakeSetter(text, style));
}
BENCHMARK(BM_MakeSetter)->Unit(benchmark::kMicrosecond);

QImage MeasureImage() {
  QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
  i.setDotsPerMeterX(2835);
  i.setDotsPerMeterY(2835);
  return i;
}

QFont FontOf(const Case& c) {
  QFont f(TvFontFamily(c.font));
  f.setPointSizeF(c.size);
  f.setBold(true);
  f.setKerning(true);
  return f;
}

void BM_FontMetricsHeight(benchmark::State& state) {
  QImage dev = MeasureImage();
  const QFont f = FontOf(kCaption);
  for (auto _ : state) benchmark::DoNotOptimize(QFontMetricsF(f, &dev).height());
}
BENCHMARK(BM_FontMetricsHeight)->Unit(benchmark::kMicrosecond);

// A fresh font each time (new size: what FitText's steps ask for).
void BM_FontMetricsNewSize(benchmark::State& state) {
  QImage dev = MeasureImage();
  QFont f = FontOf(kCaption);
  int i = 0;
  for (auto _ : state) {
    f.setPointSizeF(20 + (i++ % 400) * 0.1);
    benchmark::DoNotOptimize(QFontMetricsF(f, &dev).height());
  }
}
BENCHMARK(BM_FontMetricsNewSize)->Unit(benchmark::kMicrosecond);

void BM_LayoutOnly(benchmark::State& state, const Case* c) {
  QImage dev = MeasureImage();
  const QFont f = FontOf(*c);
  const QString text = QString::fromUtf8(c->text);
  QTextOption opt;
  opt.setAlignment(Qt::AlignHCenter);
  opt.setWrapMode(c->wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  for (auto _ : state) {
    QTextLayout layout(text, f, &dev);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(c->box.w);
      benchmark::DoNotOptimize(line.naturalTextWidth());
    }
    layout.endLayout();
  }
}
BENCHMARK_CAPTURE(BM_LayoutOnly, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LayoutOnly, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LayoutOnly, emoji, &kEmoji)->Unit(benchmark::kMicrosecond);

// Drawing an already laid-out text.
void BM_DrawLaidOut(benchmark::State& state, const Case* c) {
  Canvas720 cv;
  QImage dev = MeasureImage();
  const QFont f = FontOf(*c);
  QTextLayout layout(QString::fromUtf8(c->text), f, &dev);
  QTextOption opt;
  opt.setAlignment(Qt::AlignHCenter);
  opt.setWrapMode(c->wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(opt);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  double y = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(c->box.w);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  cv.p.setPen(Qt::white);
  for (auto _ : state) layout.draw(&cv.p, QPointF(c->box.x, c->box.y));
}
BENCHMARK_CAPTURE(BM_DrawLaidOut, caption, &kCaption)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawLaidOut, shrinking, &kShrinking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawLaidOut, emoji, &kEmoji)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
