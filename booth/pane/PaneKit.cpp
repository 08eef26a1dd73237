// The builders every booth page is made of: captions, fields, rows, page
// containers and table holders in the booth's own look. Plain functions, so
// the controller and every pane build alike.
#include "booth/pane/PaneKit.h"

#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <algorithm>

void MacWhiteText(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, MacTextWhite());
  pal.setColor(QPalette::Text, MacTextWhite());
  pal.setColor(QPalette::ButtonText, MacTextWhite());
  pal.setColor(QPalette::Base, MacFieldDark());
  w->setPalette(pal);
}

MacBtn* MacButton(const QString& title) {
  auto* b = new MacBtn(title);
  b->setFixedHeight(24);
  return b;
}

QLabel* MacLabel(const QString& text) {
  auto* l = new QLabel(text);
  l->setFont(MacFont(13));
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  MacWhiteText(l);
  return l;
}

QLineEdit* MacField(const QString& text) {
  auto* f = new QLineEdit(text);
  f->setFont(MacFont(13));
  f->setFixedHeight(22);
  f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  MacWhiteText(f);
  return f;
}

QCheckBox* MacTick(const QString& title) {
  auto* c = new QCheckBox(title);
  c->setFont(MacFont(13, QFont::DemiBold));
  MacWhiteText(c);
  // The box itself a shade above the panels, so an empty box still shows.
  QPalette pal = c->palette();
  // Has to come after MacWhiteText(), which sets Base to the darker field colour.
  pal.setColor(QPalette::Base, MacRgb(72, 72, 90));
  c->setPalette(pal);
  return c;
}

QScrollArea* MacScrollTable(MacTable* table) {
  // The table scrolls itself; the holder only gives it room to grow.
  auto* holder = new MacFillScroll;
  holder->setWidget(table);
  holder->setWidgetResizable(true);
  holder->setFrameShape(QFrame::NoFrame);
  // Both bars stay off so that the table's own scrolling is the only one.
  holder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  holder->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MacPaintBackground(holder, MacQueueName(table->name()) ? MacQueueDark() : MacPanel());
  MacLetGrow(holder, 140);
  return holder;
}

QComboBox* MacPopUp(const QStringList& titles, const QStringList& ids) {
  auto* pop = new QComboBox;
  pop->setFont(MacFont(13));
  MacWhiteText(pop);
  for (int i = 0; i < titles.size(); ++i) {
    pop->addItem(titles.at(i));
    // The id list may be shorter than the titles; entries past its end simply carry no id.
    if (i < ids.size()) pop->setItemData(i, ids.at(i), kItemIdRole);
  }
  return pop;
}

QWidget* MacCentredRow(const QList<QWidget*>& views, bool equal) {
  auto* w = new QWidget;
  auto* box = new QHBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  for (QWidget* v : views) box->addWidget(v, equal ? 1 : 0, Qt::AlignVCenter);
  return w;
}

QWidget* MacCaptionPair(const QString& caption, QWidget* control) {
  QLabel* l = MacLabel(caption);
  l->setWordWrap(false);
  l->setFixedWidth(188);
  control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
  return MacCentredRow({l, control});
}

// Tells which views should take spare height: anything that scrolls, text boxes included, and any
// view named "flex".
bool MacViewGrows(QWidget* view) {
  return view && (qobject_cast<QAbstractScrollArea*>(view) || view->objectName() == QLatin1String("flex"));
}

// Lays views side by side and skips null ones. Button widths depend on the company: a row of
// buttons only is split evenly, while in a mixed row the buttons keep their natural width. A null
// entry makes the row count as mixed.
QWidget* MacRowOf(const QList<QWidget*>& views) {
  auto* layout = new QHBoxLayout;
  layout->setSpacing(8);
  layout->setContentsMargins(0, 0, 0, 0);
  const bool allButtons =
      !views.isEmpty() && std::all_of(views.begin(), views.end(), [](QWidget* v) { return qobject_cast<MacBtn*>(v); });
  for (QWidget* v : views) {
    if (!v) continue;
    if (allButtons) {
      // The buttons share the width equally.
      v->setSizePolicy(QSizePolicy::Ignored, v->sizePolicy().verticalPolicy());
      layout->addWidget(v, 1, Qt::AlignVCenter);
    } else if (qobject_cast<MacBtn*>(v)) {
      // Buttons keep their natural width while the other views stretch.
      layout->addWidget(v, 0, Qt::AlignVCenter);
    } else {
      // Equal minimum and maximum mean a fixed width, which gets no stretch. In MacSliderRow() the
      // captions of 188 and 36 stay put and the slider takes the rest.
      const bool fixedWidth = v->minimumWidth() > 0 && v->minimumWidth() == v->maximumWidth();
      layout->addWidget(v, fixedWidth ? 0 : 1, Qt::AlignVCenter);
    }
  }
  QWidget* w = allButtons ? new MacEqualRow : new QWidget;
  w->setLayout(layout);
  return w;
}

// Stacks views into a page in one of two ways. If any view grows, the stack fills the page
// directly and the growing views share the spare height. Otherwise the stack goes into a scroll
// area, so a page taller than its window can still be reached.
QWidget* MacPageFill(const QList<QWidget*>& views) {
  auto* page = new MacPageHost;
  MacPaintBackground(page, MacPanel());
  const bool grows = std::any_of(views.begin(), views.end(), [](QWidget* v) { return MacViewGrows(v); });
  // Made without a parent because its owner is decided later: the page itself, or the inner widget
  // that scrolls.
  auto* stack = new QVBoxLayout;
  stack->setSpacing(6);
  stack->setContentsMargins(8, 6, 8, 6);
  if (grows) {
    for (QWidget* v : views) {
      if (!v) continue;
      stack->addWidget(v, MacViewGrows(v) ? 1 : 0);
    }
    page->setLayout(stack);
    return page;
  }
  for (QWidget* v : views) {
    if (!v) continue;
    // A wrapping label's natural width is the page's: it wraps there; so is that of a view
    // that asks to spread across (a row that fills its width).
    auto* text = qobject_cast<QLabel*>(v);
    const bool spreads = (text && text->wordWrap()) || (v->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
    stack->addWidget(v, 0, spreads ? Qt::Alignment() : Qt::AlignLeft);
  }
  // Takes up the spare height, so the views stay together at the top.
  stack->addStretch(1);
  auto* doc = new QWidget;
  doc->setLayout(stack);
  auto* scroll = new MacFillScroll;
  scroll->setWidget(doc);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both fills are turned off so the page's panel colour shows through. This must follow
  // setWidget(), which switches on the content widget's background fill.
  scroll->viewport()->setAutoFillBackground(false);
  doc->setAutoFillBackground(false);
  MacLetGrow(scroll, 120);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return page;
}

QWidget* MacPageBox(const QList<QWidget*>& views) {
  auto* box = new QWidget;
  MacPaintBackground(box, MacPanel());
  auto* stack = new QVBoxLayout(box);
  stack->setSpacing(6);
  stack->setContentsMargins(8, 6, 8, 6);
  bool first = true;
  for (QWidget* v : views) {
    if (!v) continue;
    // Only the first view that is not null keeps its natural width at the left; the later ones may
    // use the full width.
    stack->addWidget(v, 0, first ? Qt::AlignLeft : Qt::Alignment());
    first = false;
  }
  return box;
}

QWidget* MacSliderRow(const QString& key, const QString& title, int min, int max, int value, QSlider** slider,
                      QLabel** valueCaption) {
  QLabel* caption = MacLabel(title);
  caption->setWordWrap(false);
  caption->setFixedWidth(188);
  auto* s = new QSlider(Qt::Horizontal);
  s->setObjectName(key);
  s->setToolTip(title);
  // The range must be set before the value. A new slider runs from 0 to 99, so a value of 150
  // meant for a range of 0 to 200 would be cut to 99 if it were set first.
  s->setRange(min, max);
  s->setValue(value);
  s->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QLabel* valueCap = MacLabel(QString::number(value));
  // The value caption shows a number, which no language changes.
  valueCap->setObjectName(QStringLiteral("dyn"));
  valueCap->setWordWrap(false);
  valueCap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  valueCap->setFixedWidth(36);
  // Both out pointers are optional. The row owns the widgets, so the caller must not delete them,
  // and this builder does not connect the number to the slider: a caller that wants it to follow
  // has to update it.
  if (slider) *slider = s;
  if (valueCaption) *valueCaption = valueCap;
  return MacRowOf({caption, s, valueCap});
}
