// The Settings tab's frame: the page strip, the scroll view that shows one page
// at a time, the sub-page containers of the Guests and Connection pages, the
// layout widgets every page is made of, and the settings post.
#include "booth/BoothCommon.h"
#include "booth/BoothMirror.h"
#include "booth/MacBoothController.h"
#include "booth/MacBtn.h"
#include "booth/MacViews.h"
#include "booth/settings/SettingsParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>

namespace {

struct StripDef {
  const char* title;
  const char* id;
};
constexpr StripDef kStrip[] = {{"Display", "display"}, {"Guests", "guests"},         {"Brand", "brand"},
                               {"Blocked", "blocked"}, {"Connection", "connection"}, {"Update", "update"}};

}  // namespace

QSlider* MacSettingsSlider(MacBoothController* booth, const QString& ident, int min, int max, int value,
                           void (MacBoothController::*action)(QWidget*)) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setObjectName(ident);
  s->setRange(min, max);
  s->setValue(value);
  s->setFixedWidth(220);
  // Each value the DJ settles on runs the action: a click or key step at once,
  // a drag when it is let go. The mirror writes with signals blocked.
  QObject::connect(s, &QSlider::valueChanged, booth, [booth, s, action] {
    if (!s->isSliderDown()) (booth->*action)(s);
  });
  QObject::connect(s, &QSlider::sliderReleased, booth, [booth, s, action] { (booth->*action)(s); });
  return s;
}

void MacBoothController::postSettings(const QJsonObject& body) {
  api(QStringLiteral("POST"), QStringLiteral("/api/settings"), body, [this, body](const std::optional<QJsonObject>& r) {
    if (MacTaken(r)) return;
    // The wall never took it: the next poll shows the wall's value again.
    for (auto it = body.begin(); it != body.end(); ++it)
      if (!_settingsUnsent.contains(it.key())) _settingsUnsent << it.key();
  });
}

QLabel* MacBoothController::section(const QString& text) {
  QLabel* l = label(text);
  l->setWordWrap(false);
  l->setFont(MacFont(12, QFont::Bold));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, MacAccent());
  l->setPalette(pal);
  return l;
}

QLabel* MacBoothController::heading(const QString& text) { return label(text); }

QWidget* MacBoothController::group(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* stack = new QVBoxLayout(w);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  for (QWidget* v : views)
    if (v) stack->addWidget(v);
  stack->addStretch(1);
  return w;
}

QWidget* MacBoothController::sideBySide(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(22);
  for (QWidget* v : views)
    if (v) line->addWidget(v, 1, Qt::AlignTop);
  w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return w;
}

QWidget* MacBoothController::fieldLine(const QString& caption, QLineEdit* f) {
  QLabel* l = label(caption);
  l->setWordWrap(false);
  QWidget* r = row({l, f});
  r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return r;
}

QWidget* MacBoothController::actions(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  for (QWidget* v : views) {
    if (!v) continue;
    if (auto* b = qobject_cast<MacBtn*>(v)) b->fitWidth();
    line->addWidget(v, 0, Qt::AlignVCenter);
  }
  line->addStretch(1);
  w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return w;
}

QWidget* MacBoothController::choice(const QString& caption, MacBtn* yes, MacBtn* no) {
  QLabel* text = label(caption);
  text->setWordWrap(false);
  yes->setFixedWidth(52);
  no->setFixedWidth(52);
  QWidget* r = row({text, yes, no});
  r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return r;
}

QWidget* MacBoothController::settingsPage(const QList<QWidget*>& views) {
  auto* page = new QWidget;
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(12, 12, 12, 28);
  stack->setSpacing(8);
  for (QWidget* v : views)
    if (v) stack->addWidget(v);
  stack->addStretch(1);
  return page;
}

QWidget* MacBoothController::subPages(const QList<MacBtn*>& buttons, const QList<QWidget*>& pages) {
  auto* holder = new QWidget;
  auto* stack = new QVBoxLayout(holder);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  QList<QWidget*> views;
  for (MacBtn* b : buttons) views << b;
  QWidget* strip = row(views);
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

void MacBoothController::buildSettings() {
  QWidget* display = displayPage();
  QWidget* guests = guestsPage();
  QWidget* brand = brandPage();
  QWidget* blocked = blockedPage();
  QWidget* connection = connectionPage();
  for (QLabel* l : {_textSizeLabel, _durationLabel, _hotNeedLabel, _hotWindowLabel, _opacityLabel})
    if (l) l->setObjectName(QStringLiteral("dyn"));
  _setPages.insert(QStringLiteral("display"), display);
  _setPages.insert(QStringLiteral("guests"), guests);
  _setPages.insert(QStringLiteral("brand"), brand);
  _setPages.insert(QStringLiteral("blocked"), blocked);
  _setPages.insert(QStringLiteral("connection"), connection);

  QList<QWidget*> strip;
  for (const StripDef& d : kStrip) {
    MacBtn* b = button(QString::fromUtf8(d.title), &MacBoothController::setTab);
    b->setObjectName(QString::fromUtf8(d.id));
    _setTabs << b;
    strip << b;
  }
  QWidget* stripRow = row(strip);

  _setDoc = new QWidget;
  auto* docStack = new QVBoxLayout(_setDoc);
  docStack->setContentsMargins(0, 0, 0, 0);
  docStack->setSpacing(0);
  for (QWidget* p : {display, guests, brand, blocked, connection}) docStack->addWidget(p);
  auto* scroll = new MacFillScroll;
  scroll->setWidget(_setDoc);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  _setDoc->setAutoFillBackground(false);
  MacLetGrow(scroll, 120);
  _setScroll = scroll;

  auto* page = new QWidget;
  MacPaintBackground(page, MacPanel());
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(10, 8, 10, 0);
  column->setSpacing(6);
  column->addWidget(stripRow);
  column->addWidget(scroll, 1);
  _pages.insert(QStringLiteral("settings"), page);

  // The controls the mirror fills from the wall's settings, in this order.
  bindSetting(_theme, QStringLiteral("theme"), MacSettingKind::PopTitle);
  bindSetting(_textSize, QStringLiteral("tvTextScale"), MacSettingKind::Slider, true);
  bindSetting(_duration, QStringLiteral("duration"), MacSettingKind::Slider, true);
  bindSetting(_hotNeed, QStringLiteral("hotNeed"), MacSettingKind::Slider, true);
  bindSetting(_hotWindow, QStringLiteral("hotWindowSec"), MacSettingKind::Slider, true);
  bindSetting(_qrHide, QStringLiteral("qrCaptionHidden"), MacSettingKind::Check, true, true);
  for (int i = 0; i < 3; ++i)
    bindSetting(QList<QLineEdit*> {_tip1, _tip2, _tip3}.at(i), QStringLiteral("tipLinks"), MacSettingKind::ListEntry,
                true, false, i);
  bindSetting(_opacity, QStringLiteral("opacity"), MacSettingKind::Percent, true);
  bindSetting(_albumPath, QStringLiteral("mediaDir"), MacSettingKind::Field);
  bindSetting(_brandUrl, QStringLiteral("brandUrl"), MacSettingKind::Field, false, true);
  showSet(QStringLiteral("display"));
}

void MacBoothController::showSet(const QString& sub) {
  QString id = _setup ? QStringLiteral("update") : sub;
  if (id.isEmpty() || !_setPages.contains(id)) id = QStringLiteral("display");
  _setPage = id;
  for (MacBtn* b : _setTabs) b->setOn(b->objectName() == id);
  if (id == QLatin1String("update")) layoutUpdatePage();
  if (!_setDoc) return;
  for (auto it = _setPages.constBegin(); it != _setPages.constEnd(); ++it) {
    // A page registered after the frame (the Update page) joins it here.
    if (it.value()->parentWidget() != _setDoc) _setDoc->layout()->addWidget(it.value());
    it.value()->setVisible(it.key() == id);
  }
  if (_setScroll) _setScroll->ensureVisible(0, 0);
}

void MacBoothController::setTab(QWidget* sender) {
  if (sender) showSet(sender->objectName());
}

namespace {

// Turns on the sender among the sub-page buttons beside it.
void PickAmongSiblings(QWidget* sender) {
  if (!sender || !sender->parentWidget()) return;
  for (QObject* o : sender->parentWidget()->children())
    if (auto* b = qobject_cast<MacBtn*>(o)) b->setOn(b == sender);
}

}  // namespace

void MacBoothController::guestTab(QWidget* sender) {
  QString id = sender ? sender->objectName() : QString();
  if (id.isEmpty()) id = QStringLiteral("perm");
  if (_guestPerm) _guestPerm->setVisible(id == QLatin1String("perm"));
  if (_guestTips) _guestTips->setVisible(id == QLatin1String("tips"));
  if (_guestAlbum) _guestAlbum->setVisible(id == QLatin1String("album"));
  PickAmongSiblings(sender);
}

void MacBoothController::connTab(QWidget* sender) {
  const bool live = sender && sender->objectName() == QLatin1String("live");
  if (_connLive) _connLive->setVisible(live);
  if (_connNet) _connNet->setVisible(!live);
  PickAmongSiblings(sender);
}
