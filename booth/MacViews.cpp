/*
 * Provides the booth's tables along with a few small widgets that control wrapping, equal widths
 * and eliding. A table creates its own model and delegate; the model keeps no rows but asks the
 * shared row lists by table name, and the delegate fetches the row through the model to paint a
 * queue card or a text line. Whoever replaces rows in the lists must call reload on the table
 * afterwards, which resets the view and finds the selected item again by its id.
 */
#include "booth/MacViews.h"

#include "booth/BoothCommon.h"
#include "booth/link/LinkCommon.h"
#include "booth/pane/RowLists.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

void MacPageHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Leaves 36 px for margins but does not go below 160: a 400 px wide page wraps its labels at
  // 364.
  const int wrap = std::max(width() - 36, 160);
  for (QLabel* label : findChildren<QLabel*>()) {
    if (!label->wordWrap()) continue;
    // The property remembers the width last applied. Skipping changes of 1 px avoids needless
    // relayouts; an unset property reads as 0, so a new label is handled on the first pass.
    if (std::abs(label->property("macWrap").toInt() - wrap) <= 1) continue;
    label->setProperty("macWrap", wrap);
    label->setMaximumWidth(std::max(wrap, label->minimumWidth()));
  }
}

namespace {

// Counts each child as wide as the widest one: widths of 40, 60 and 50 with a spacing of 6 need 3
// * 60 + 2 * 6 = 192. No counted children gives an empty size.
QSize EqualRowSize(const QWidget* row, bool minimum) {
  int widest = 0, tallest = 0, count = 0;
  for (QObject* child : row->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // isHidden is true only for children hidden explicitly, so the hint is also right before the
    // window is shown; isVisible would be false for all of them then.
    if (!w || w->isHidden()) continue;
    // A hint within the view's own limits, as a layout would take it: a
    // button's fixed height (scaled by the booth zoom) wins over its hint.
    const QSize hint =
        (minimum ? w->minimumSizeHint() : w->sizeHint()).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    widest = std::max(widest, hint.width());
    tallest = std::max(tallest, hint.height());
    ++count;
  }
  const int spacing = row->layout() ? row->layout()->spacing() : 0;
  return QSize(count ? count * widest + (count - 1) * spacing : 0, tallest);
}

}  // namespace

QSize MacEqualRow::sizeHint() const { return EqualRowSize(this, false); }
QSize MacEqualRow::minimumSizeHint() const { return EqualRowSize(this, true); }

// A constant hint, so growing content scrolls instead of asking the layout for more room.
QSize MacFillScroll::sizeHint() const { return QSize(320, 120); }

void MacLineLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  const QRect r = contentsRect();
  // Elided at paint time only: text() keeps the full string, and a wider label shows more of it
  // again.
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
  p.drawText(r, static_cast<int>(alignment() | Qt::TextSingleLine), shown);
}

MacRowModel::MacRowModel(MacRowLists* lists, const QString& name, QObject* parent)
    : QAbstractListModel(parent), _lists(lists), _name(name) {}

int MacRowModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means a row is being asked for children; a flat list has none.
  if (parent.isValid() || !_lists) return 0;
  return static_cast<int>(_lists->rows(_name).size());
}

const MacRow* MacRowModel::rowAt(int row) const {
  if (!_lists) return nullptr;
  return _lists->rowAt(_name, row);
}

// The delegate paints from the row itself and not from these roles. The display text follows the
// same title-then-text rule as the painted line, so Qt's keyboard search matches what is seen.
QVariant MacRowModel::data(const QModelIndex& index, int role) const {
  const MacRow* row = rowAt(index.row());
  if (!row) return {};
  if (role == Qt::DisplayRole) return row->title.isEmpty() ? row->text : row->title;
  if (role == Qt::UserRole) return row->rid;
  return {};
}

// Nothing happens between the two calls because the rows live in the lists and have already
// changed. The pair makes the view drop its old indexes and ask for the count again.
void MacRowModel::reset() {
  beginResetModel();
  endResetModel();
}

MacRowDelegate::MacRowDelegate(MacRowLists* lists, bool queue, QObject* parent)
    : QStyledItemDelegate(parent), _lists(lists), _queue(queue) {}

// The zoom is applied before rounding: at 1.5 a queue row is 99 high and a line row 54.
QSize MacRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // Queue rows are 62 high with 4 between them; other rows 36.
  return QSize(option.rect.width(), static_cast<int>(std::lround((_queue ? 66 : 36) * MacBoothScale())));
}

// With a detail text the title may take at most two thirds: in a 300 px cell a 250 px title is cut
// to 200, while a 120 px one keeps its 120.
int MacLineTitleWidth(const QFont& font, const QString& title, bool withDetail, int cellWidth) {
  if (!withDetail) return cellWidth;
  // The rounded whole-pixel advance can fall short of the laid-out width by a
  // fraction, and eliding to it would cut names that fit.
  const int natural = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(title)));
  return std::min(natural, cellWidth * 2 / 3);
}

void MacRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  auto* model = qobject_cast<const MacRowModel*>(index.model());
  const MacRow* row = model ? model->rowAt(index.row()) : nullptr;
  if (!row) return;
  if (_queue) {
    MacQueueCell cell;
    cell.setItem(row);
    cell.setPicked(option.state & QStyle::State_Selected);
    cell.setLocked(_lists && _lists->locked());
    // The card is drawn at its 100 % size through a painter scaled by the zoom.
    const double s = MacBoothScale();
    // The 2 px gaps grow with the zoom. At 1.5 a 99 px row leaves 93, which is the card's 62 after
    // the division by s below.
    const QRectF area = QRectF(option.rect).adjusted(0, 2 * s, 0, -2 * s);
    p->save();
    p->setLayoutDirection(option.direction);
    p->translate(area.topLeft());
    p->scale(s, s);
    // Must be a named local: a bare temporary would be destroyed before the card is drawn.
    const MacZoomHold hold;
    cell.draw(*p, QRectF(0, 0, area.width() / s, area.height() / s));
    p->restore();
    return;
  }
  p->save();
  // The delegate is created with its table as parent, which is how it learns the table's name;
  // with another parent the name is empty.
  auto* table = qobject_cast<const MacTable*>(parent());
  const MacLineInk ink = MacLineInkFor(table ? table->name() : QString(), row->title, row->mark);
  if (ink.background.isValid()) p->fillRect(option.rect, ink.background);
  // Painted after the row's own background so that the selection shows on top of it.
  if (option.state & QStyle::State_Selected) p->fillRect(option.rect, MacRgb(70, 52, 40));
  const QRect r = option.rect.adjusted(8, 0, -8, 0);
  p->setPen(ink.text);
  p->setFont(MacFont(13, QFont::DemiBold));
  const QString title = row->title.isEmpty() ? row->text : row->title;
  QFontMetrics m(p->font());
  const int titleW = MacLineTitleWidth(p->font(), title, !row->detail.isEmpty(), r.width());
  // Right to left the line is its own mirror image: the title at the right edge.
  const auto side = [&](const QRect& part) { return QStyle::visualRect(option.direction, r, part); };
  // visualAlignment already swaps the side for right to left, and AlignAbsolute keeps drawText
  // from swapping it back.
  const int align =
      static_cast<int>(Qt::AlignVCenter | Qt::AlignAbsolute | QStyle::visualAlignment(option.direction, Qt::AlignLeft));
  p->drawText(side(QRect(r.x(), r.y(), titleW, r.height())), align, m.elidedText(title, Qt::ElideRight, titleW));
  if (!row->detail.isEmpty()) {
    p->setFont(MacFont(13));
    p->setPen(MacRgb(154, 147, 176));
    QFontMetrics dm(p->font());
    // Starts 12 px after the title. In a 300 px cell r is 284 wide, so a title at its 189 px limit
    // leaves 83 for the detail.
    const QRect dr(r.x() + titleW + 12, r.y(), r.width() - titleW - 12, r.height());
    p->drawText(side(dr), align, dm.elidedText(row->detail, Qt::ElideRight, dr.width()));
  }
  p->restore();
}

MacTable::MacTable(MacRowLists* lists, const QString& name, QWidget* parent) : QListView(parent) {
  setObjectName(name);
  _model = new MacRowModel(lists, name, this);
  setModel(_model);
  const bool queue = MacQueueName(name);
  setItemDelegate(new MacRowDelegate(lists, queue, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Holds because the delegate's height depends on the table and the zoom, not on the row.
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(queue ? Qt::ClickFocus : Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  MacPaintBackground(viewport(), queue ? MacQueueDark() : MacPanel());
  MacPaintBackground(this, queue ? MacQueueDark() : MacPanel());
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Has to follow setModel, which installs the selection model connected here. The id is stored at
  // selection time because, once the rows are replaced, the old index may point at another item.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { _pickedRid = selectedRid(); });
}

int MacTable::selectedIndex() const {
  const QModelIndexList picked = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  return picked.isEmpty() ? -1 : picked.first().row();
}

// With nothing selected this passes -1 and relies on rowAt returning null for it.
QString MacTable::selectedRid() const {
  const MacRow* row = _model->rowAt(selectedIndex());
  return row ? row->rid : QString();
}

// An index out of range clears the selection. Otherwise the previous selection is replaced, and
// the change signal updates _pickedRid unless signals are blocked, as in reload.
void MacTable::selectIndex(int row) {
  if (!selectionModel()) return;
  if (row < 0 || row >= _model->rowCount()) {
    selectionModel()->clearSelection();
    return;
  }
  selectionModel()->select(_model->index(row), QItemSelectionModel::ClearAndSelect);
}

void MacTable::reload() {
  // The rows were replaced already: the selection is known by the id it had.
  const QString rid = _pickedRid;
  const bool hadSelection = selectedIndex() >= 0;
  const int scroll = verticalScrollBar()->value();
  // Keeps listeners from seeing the reselection as a user's choice. It also silences the handler
  // that stores _pickedRid and the view's own repaint, so both are done by hand at the end.
  const QSignalBlocker quiet(selectionModel());
  _model->reset();
  if (hadSelection && !rid.isEmpty()) {
    for (int i = 0; i < _model->rowCount(); ++i) {
      const MacRow* row = _model->rowAt(i);
      // The first row with the id wins. If the item is gone, nothing is selected and _pickedRid
      // becomes empty below.
      if (row && row->rid == rid) {
        selectIndex(i);
        break;
      }
    }
  }
  _pickedRid = selectedRid();
  // The reset can move the view, so the position read before it is put back, within the bar's
  // current range.
  verticalScrollBar()->setValue(scroll);
  viewport()->update();
}
