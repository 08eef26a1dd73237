// The manual's text view (see InfoView.h).
#include "booth/settings/InfoView.h"

#include "booth/BoothCommon.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Draws the pieces of a parsed text and keeps the widget as tall as they need. setText stores the
// pieces, and layoutWidth walks them from top to bottom. The same walk measures when the painter
// is null and draws when it is not, so the measured height matches what is painted. Anything that
// moves y must therefore stay outside the painter checks.
const QColor kBg(28, 28, 38);
const QColor kBody(210, 208, 220);
const QColor kTitle(248, 248, 252);
const QColor kAccent(255, 122, 24);
const QColor kBadge(48, 32, 18);

// Tags are compared exactly, case included; any other tag gets the last colour.
QColor TagColor(const QString& tag) {
  if (tag == QLatin1String("Added")) return QColor(52, 211, 153);
  if (tag == QLatin1String("Fix")) return QColor(250, 204, 21);
  if (tag == QLatin1String("Removed")) return QColor(227, 93, 115);
  return QColor(42, 212, 238);
}

// Height of a text wrapped at a width (plus one), drawn at (x, y) when a painter is given.
int Wrap(QPainter* p, const QString& text, const QRectF& rect, const QFont& font, const QColor& color) {
  // Empty text takes no height itself, though the caller still adds its gap below.
  if (text.isEmpty() || rect.width() < 8) return 0;
  const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
  const QFontMetricsF m(font);
  // The 8000 only gives the text room to wrap downwards; the real height comes from the result.
  const QRectF bound = m.boundingRect(QRectF(rect.x(), rect.y(), rect.width(), 8000), flags, text);
  const int h = static_cast<int>(std::ceil(bound.height())) + 1;
  if (p) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(QRectF(rect.x(), rect.y(), rect.width(), h), flags, text);
  }
  return h;
}

}  // namespace

MacInfoView::MacInfoView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  resize(640, 280);
}

void MacInfoView::setText(const QString& text) {
  _raw = text;
  _blocks = MacInfoParse(text);
  refit();
  update();
  // New text starts at its top. Only the nearest enclosing scroll area is moved.
  for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(up)) {
      scroll->verticalScrollBar()->setValue(0);
      break;
    }
  }
}

int MacInfoView::layoutWidth(int width, QPainter* p) const {
  // B is the text width inside 18 pixel margins, and T the left column's share. Width 640 gives B
  // = 604 and T = 170, the cap; width 320 gives B = 284 and T = 94.
  const int B = std::max(width - 36, 80);
  const int T = std::min(170, std::max(B / 3, 90));
  const QFont title = MacFont(20, QFont::DemiBold);
  const QFont bold = MacFont(13, QFont::Bold);
  const QFont body = MacFont(14);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Mirrors a box for right-to-left layouts: at width 640 a 28 wide badge at x = 18 moves to 594.
  auto X = [&](double x, double w) { return rtl ? width - x - w : x; };
  double y = 18;
  for (int i = 0; i < _blocks.size(); ++i) {
    const MacInfoPiece& piece = _blocks.at(i);
    switch (piece.kind) {
      case MacInfoPiece::Title: {
        if (i > 0) y += 8;
        y += Wrap(p, piece.a, QRectF(X(18, B), y, B, 0), title, kTitle) + 8;
        if (p) p->fillRect(QRectF(X(18, 56), y, 56, 3), kAccent);
        // Room for the 3 pixel bar and 11 below it, added when measuring as well.
        y += 14;
        break;
      }
      case MacInfoPiece::Heading:
        y += 10;
        y += Wrap(p, piece.a, QRectF(X(18, B), y, B, 0), bold, kAccent) + 8;
        break;
      case MacInfoPiece::Step: {
        if (p) {
          const QRectF badge(X(18, 28), y, 28, 22);
          QPainterPath path;
          path.addRoundedRect(badge, 4, 4);
          p->fillPath(path, kBadge);
          p->setPen(QPen(kAccent, 1));
          p->drawPath(path);
          p->setFont(bold);
          p->drawText(badge, Qt::AlignCenter, piece.b);
        }
        // The text starts 38 to the right of the badge's left edge and is 38 narrower, so it ends
        // at the same right margin as a paragraph. The row is never lower than the 22 pixel badge.
        const int h = Wrap(p, piece.a, QRectF(X(56, B - 38), y, B - 38, 0), body, kBody);
        y += std::max(h, 22) + 8;
        break;
      }
      case MacInfoPiece::Columns: {
        // The 8 taken off leaves a gap between the columns: with T = 170 the left one ends at 180
        // and the right one starts at 188. The taller column sets the row's height.
        const int l = Wrap(p, piece.a, QRectF(X(18, T - 8), y, T - 8, 0), bold, kTitle);
        const int r = Wrap(p, piece.b, QRectF(X(T + 18, B - T), y, B - T, 0), body, kBody);
        y += std::max(l, r) + 8;
        break;
      }
      case MacInfoPiece::Change: {
        // Extra space appears only where the tag differs from that of the change entry directly
        // before, so entries sharing a tag stay together.
        if (i > 0 && _blocks.at(i - 1).kind == MacInfoPiece::Change && _blocks.at(i - 1).b != piece.b) y += 8;
        if (p) {
          p->setFont(bold);
          p->setPen(TagColor(piece.b));
          p->drawText(QRectF(X(18, 150), y, 150, 22), Qt::AlignLeft | Qt::AlignVCenter, piece.b + QStringLiteral(" -"));
        }
        const int h = Wrap(p, piece.a, QRectF(X(168, B - 150), y, B - 150, 0), body, kTitle);
        y += std::max(h, 22) + 6;
        break;
      }
      default: y += Wrap(p, piece.a, QRectF(X(18, B), y, B, 0), body, kBody) + 8; break;
    }
  }
  return static_cast<int>(std::ceil(y)) + 18;
}

void MacInfoView::refit() {
  QAbstractScrollArea* scroll = nullptr;
  for (QWidget* up = parentWidget(); up && !scroll; up = up->parentWidget())
    scroll = qobject_cast<QAbstractScrollArea*>(up);
  int width = scroll ? scroll->viewport()->width() : 0;
  // A viewport narrower than 40 gives no useful measure, so the view's own width is used, at least
  // 320.
  if (width < 40) width = std::max(this->width(), 320);
  // Short text still fills the viewport, so the background covers all of it.
  const int height = std::max(layoutWidth(width, nullptr), scroll ? scroll->viewport()->height() : 0);
  if (std::abs(width - this->width()) > 1 || std::abs(height - this->height()) > 1) {
    setMinimumHeight(height);
    resize(width, height);
  }
}

QSize MacInfoView::sizeHint() const { return QSize(640, layoutWidth(std::max(width(), 320), nullptr)); }

void MacInfoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(rect(), kBg);
  layoutWidth(width(), &p);
}

void MacInfoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Wrapping depends on the width, so the needed height is measured again here. Raising the
  // minimum can resize the view once more; the comparison ends that, since an unchanged width
  // gives the same height.
  const int need = layoutWidth(width(), nullptr);
  if (minimumHeight() != need) setMinimumHeight(need);
}
