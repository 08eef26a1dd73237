// The booth zoom (Normal, Large 125 %, Extra large 150 %). Qt has no
// magnification of a widget tree, so the zoom scales what the booth is made
// of: every booth font comes from MacFont, which multiplies by the zoom's
// scale; a walk over the booth window then sets each explicitly set font, each
// fixed or minimum size and each layout's margins and spacing to its base
// value (the 100 % value, kept on the object the first time) times the scale.
// Painted list cells scale their painter.
#include "booth/BoothCommon.h"
#include "booth/BoothHost.h"
#include "booth/MacBoothController.h"

#include <QLayout>
#include <QSettings>
#include <QWidget>
#include <cmath>

namespace {

double gZoomScale = 1.0;
int gZoomHold = 0;

constexpr char kFontPx[] = "tavroZoomFontPx";
constexpr char kMinSize[] = "tavroZoomMin";
constexpr char kMaxSize[] = "tavroZoomMax";
constexpr char kMargins[] = "tavroZoomMargins";
constexpr char kSpacing[] = "tavroZoomSpacing";

int Scaled(int base, double scale) { return static_cast<int>(std::lround(base * scale)); }

// A size limit at 100 %: the current one divided by the scale it was made at.
QSize Base(QObject* o, const char* key, QSize now, double madeAt) {
  const QVariant kept = o->property(key);
  if (kept.isValid()) return kept.toSize();
  auto back = [madeAt](int v) { return v >= QWIDGETSIZE_MAX ? v : Scaled(v, 1.0 / madeAt); };
  const QSize base(back(now.width()), back(now.height()));
  o->setProperty(key, base);
  return base;
}

void ZoomLayout(QLayout* layout, double old, double scale) {
  if (!layout) return;
  QVariant m = layout->property(kMargins);
  if (!m.isValid()) {
    const QMargins c = layout->contentsMargins();
    m = QVariant::fromValue(QMargins(Scaled(c.left(), 1 / old), Scaled(c.top(), 1 / old), Scaled(c.right(), 1 / old),
                                     Scaled(c.bottom(), 1 / old)));
    layout->setProperty(kMargins, m);
    layout->setProperty(kSpacing, layout->spacing() < 0 ? -1 : Scaled(layout->spacing(), 1 / old));
  }
  const QMargins b = m.value<QMargins>();
  layout->setContentsMargins(Scaled(b.left(), scale), Scaled(b.top(), scale), Scaled(b.right(), scale),
                             Scaled(b.bottom(), scale));
  const int spacing = layout->property(kSpacing).toInt();
  if (spacing >= 0) layout->setSpacing(Scaled(spacing, scale));
  for (int i = 0; i < layout->count(); ++i) ZoomLayout(layout->itemAt(i)->layout(), old, scale);
}

void ZoomWidget(QWidget* w, double old, double scale) {
  if (w->testAttribute(Qt::WA_SetFont)) {
    QVariant px = w->property(kFontPx);
    if (!px.isValid()) {
      const QFont f = w->font();
      const double now = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 4 / 3;
      px = now / old;
      w->setProperty(kFontPx, px);
    }
    QFont f = w->font();
    f.setPixelSize(std::max(1, Scaled(1, px.toDouble() * scale)));
    w->setFont(f);
  }
  const QSize min = Base(w, kMinSize, w->minimumSize(), old);
  const QSize max = Base(w, kMaxSize, w->maximumSize(), old);
  auto up = [scale](int v) { return v >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : Scaled(v, scale); };
  w->setMinimumSize(up(min.width()), up(min.height()));
  w->setMaximumSize(up(max.width()), up(max.height()));
  ZoomLayout(w->layout(), old, scale);
}

}  // namespace

double MacBoothScale() { return gZoomHold > 0 ? 1.0 : gZoomScale; }

MacZoomHold::MacZoomHold() { ++gZoomHold; }
MacZoomHold::~MacZoomHold() { --gZoomHold; }

void MacBoothController::applyBoothZoom() {
  if (!_root) return;
  const double scale = _boothZoom >= 150 ? 1.5 : _boothZoom >= 125 ? 1.25 : 1.0;
  const double old = gZoomScale;
  gZoomScale = scale;
  QList<QWidget*> all {_root};
  all << _root->findChildren<QWidget*>();
  for (QWidget* w : all) ZoomWidget(w, old, scale);
  if (_root->layout()) _root->layout()->activate();
  _root->updateGeometry();
  _root->update();
}

void MacBoothController::setBoothZoom(int percent) {
  _boothZoom = percent;
  MacDefaults()->setValue(QStringLiteral("tavro.boothZoom"), _boothZoom);
  applyBoothZoom();
}
