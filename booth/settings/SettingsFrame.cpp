// The Settings pages' layout pieces.
#include "booth/settings/SettingsFrame.h"

#include "booth/BoothCommon.h"
#include "booth/MacBtn.h"
#include "booth/pane/PaneKit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QUrl>

// Builds the pieces the Settings pages are assembled from, both containers that arrange given
// views and single controls with preset fonts and sizes. Views placed in a container's layout
// become its children, so the caller is left to place only the outermost widget. Nothing is
// remembered between calls. Switching sub-pages is shared work: the holder sets up the first page,
// a helper moves the lit button, and showing the matching page is left to the caller.
QLabel* MacSection(const QString& text) {
  QLabel* l = MacLabel(text);
  l->setWordWrap(false);
  l->setFont(MacFont(12, QFont::Bold));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, MacAccent());
  l->setPalette(pal);
  return l;
}

QLabel* MacHeading(const QString& text) { return MacLabel(text); }

QWidget* MacGroup(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* stack = new QVBoxLayout(w);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  for (QWidget* v : views)
    if (v) stack->addWidget(v);
  // The stretch takes up spare height, so the views stay packed at the top instead of spreading
  // apart. Null entries are skipped, which lets a caller pass an optional view.
  stack->addStretch(1);
  return w;
}

QWidget* MacSideBySide(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(22);
  for (QWidget* v : views)
    if (v) line->addWidget(v, 1, Qt::AlignTop);
  w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return w;
}

QWidget* MacSettingsLine(QWidget* left, QWidget* right) {
  QWidget* r = MacRowOf({left, right});
  r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return r;
}

QWidget* MacFieldLine(const QString& caption, QLineEdit* f) {
  QLabel* l = MacLabel(caption);
  l->setWordWrap(false);
  return MacSettingsLine(l, f);
}

QWidget* MacActions(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  for (QWidget* v : views) {
    if (!v) continue;
    // Only buttons are fitted to their titles; for other widgets the cast gives null and they keep
    // their own size.
    if (auto* b = qobject_cast<MacBtn*>(v)) b->fitWidth();
    line->addWidget(v, 0, Qt::AlignVCenter);
  }
  line->addStretch(1);
  w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return w;
}

// Both buttons are used without a check, so neither may be null.
QWidget* MacChoice(const QString& caption, MacBtn* yes, MacBtn* no) {
  QLabel* text = MacLabel(caption);
  text->setWordWrap(false);
  yes->setFixedWidth(52);
  no->setFixedWidth(52);
  QWidget* r = MacRowOf({text, yes, no});
  r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return r;
}

QWidget* MacSettingsPage(const QList<QWidget*>& views) {
  auto* page = new QWidget;
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(12, 12, 12, 28);
  stack->setSpacing(8);
  for (QWidget* v : views)
    if (v) stack->addWidget(v);
  stack->addStretch(1);
  return page;
}

// Page i belongs to button i, so the lists must run in the same order. Unlike the plain
// containers, this one does not skip null entries. The buttons go into a row of their own, which
// gives them the common parent that MacPickAmongSiblings() relies on.
QWidget* MacSubPages(const QList<MacBtn*>& buttons, const QList<QWidget*>& pages) {
  auto* holder = new QWidget;
  auto* stack = new QVBoxLayout(holder);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  QList<QWidget*> views;
  for (MacBtn* b : buttons) views << b;
  QWidget* strip = MacRowOf(views);
  auto* stripBox = new QWidget;
  auto* stripLine = new QHBoxLayout(stripBox);
  stripLine->setContentsMargins(12, 8, 12, 0);
  stripLine->addWidget(strip);
  stack->addWidget(stripBox);
  for (int i = 0; i < pages.size(); ++i) {
    stack->addWidget(pages.at(i));
    pages.at(i)->setVisible(i == 0);
  }
  for (int i = 0; i < buttons.size(); ++i) buttons.at(i)->setOn(i == 0);
  return holder;
}

// Turns off every other MacBtn directly under the same parent, so an unrelated button must not
// share that row. It does not change which page is visible.
void MacPickAmongSiblings(QWidget* sender) {
  if (!sender || !sender->parentWidget()) return;
  for (QObject* o : sender->parentWidget()->children())
    if (auto* b = qobject_cast<MacBtn*>(o)) b->setOn(b == sender);
}

QComboBox* MacSettingsPop(const QStringList& titles, int width) {
  auto* pop = new QComboBox;
  pop->setFont(MacFont(13));
  pop->addItems(titles);
  pop->setFixedWidth(width);
  return pop;
}

QSlider* MacSettingsSlider(const QString& ident, int min, int max, int value, QObject* owner,
                           const std::function<void()>& action) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setObjectName(ident);
  // The range has to come before the value: a new slider ends at 99, so a start of 100 would be
  // cut to 99. Both are set before the connections below, so the start value does not run the
  // action.
  s->setRange(min, max);
  s->setValue(value);
  s->setFixedWidth(220);
  // Steps during a drag are skipped and the release reports the final value, so dragging from 100
  // to 150 runs the action once.
  QObject::connect(s, &QSlider::valueChanged, owner, [s, action] {
    if (!s->isSliderDown()) action();
  });
  QObject::connect(s, &QSlider::sliderReleased, owner, [action] { action(); });
  return s;
}

void MacOpenAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // An address without a scheme, such as "localhost/mod", parses as a valid relative URL, so it
  // needs this second test to be refused.
  if (!url.isValid() || url.scheme().isEmpty()) return;
  QDesktopServices::openUrl(url);
}

QPlainTextEdit* MacNoteBox(bool editable) {
  auto* text = new QPlainTextEdit;
  text->setReadOnly(!editable);
  text->setFont(MacFont(13));
  MacWhiteText(text);
  text->resize(420, 90);
  // The fixed height overrides the 90 given above; the width of 420 is only a start that a layout
  // may change.
  text->setFixedHeight(110);
  return text;
}

// Hands back the same button, so it can be named in the middle of an expression that builds a row.
MacBtn* MacNamed(MacBtn* button, const char* ident) {
  button->setObjectName(QString::fromLatin1(ident));
  return button;
}

QLineEdit* MacNamedField(const char* ident, const char* placeholder) {
  QLineEdit* f = MacField(QString());
  f->setObjectName(QString::fromLatin1(ident));
  f->setPlaceholderText(QString::fromUtf8(placeholder));
  return f;
}
