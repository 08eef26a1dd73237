/*
 * Shows the host's output and turns mouse and button input into calls on the WallHost. A timer
 * fetches the latest frame, and painting draws only that kept frame, so it does not wait for a new
 * one. Mouse positions go through the same picture rectangle that painting uses, which keeps
 * clicks and drawing aligned. The view and the button handlers hold the WallHost by reference, so
 * it must outlive the window.
 */
#include "host/HostWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "host/WallHost.h"

OutputView::OutputView(WallHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  setMinimumSize(480, 270);
  // Without tracking, Qt reports moves only while a button is held, and hovering would not reach
  // the plug-in.
  setMouseTracking(true);
  refresh_ = new QTimer(this);
  QObject::connect(refresh_, &QTimer::timeout, this, [this] {
    shown_ = host_.LatestFrame();
    update();
  });
  refresh_->start(33);
}

QRectF OutputView::PictureRect() const {
  const double ow = host_.Width(), oh = host_.Height();
  // The smaller ratio wins so the whole output fits: 1920x1080 in a 1024x600 widget scales by
  // 0.533 to 1024x576, with 12 black pixels above and below.
  const double s = std::min(width() / ow, height() / oh);
  const double w = ow * s, h = oh * s;
  return QRectF((width() - w) / 2.0, (height() - h) / 2.0, w, h);
}

QPoint OutputView::ToOutput(const QPointF& pos) const {
  const QRectF r = PictureRect();
  // An empty picture would make the lines below divide by zero.
  if (r.width() <= 0 || r.height() <= 0) return QPoint();
  const double x = (pos.x() - r.left()) / r.width() * host_.Width();
  const double y = (pos.y() - r.top()) / r.height() * host_.Height();
  // The right edge of the picture maps to 1920 on a 1920 wide output, so it is clamped to 1919,
  // the last column.
  return QPoint(std::clamp(static_cast<int>(x), 0, host_.Width() - 1),
                std::clamp(static_cast<int>(y), 0, host_.Height() - 1));
}

int OutputView::Buttons(Qt::MouseButtons b) {
  int mask = 0;
  if (b & Qt::LeftButton) mask |= 1;
  if (b & Qt::RightButton) mask |= 2;
  if (b & Qt::MiddleButton) mask |= 4;
  return mask;
}

void OutputView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (shown_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(PictureRect(), shown_);
}

void OutputView::mousePressEvent(QMouseEvent* e) {
  const QPoint o = ToOutput(e->position());
  host_.MouseDown(o.x(), o.y(), Buttons(e->buttons()));
}

void OutputView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint o = ToOutput(e->position());
  host_.MouseMove(o.x(), o.y(), Buttons(e->buttons()));
}

void OutputView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint o = ToOutput(e->position());
  // At a release Qt leaves the released button out of buttons(), so letting go of the left one
  // alone sends 0.
  host_.MouseUp(o.x(), o.y(), Buttons(e->buttons()));
}

HostWindow::HostWindow(WallHost& host, QWidget* parent) : QWidget(parent) {
  setWindowTitle("Tavro wall host");
  auto* layout = new QVBoxLayout(this);
  view_ = new OutputView(host, this);
  layout->addWidget(view_, 1);
  auto* controls = new QHBoxLayout();
  auto* effect = new QCheckBox("Effect on", this);
  // Set before the connection below, so showing the current state does not itself call SetEffect.
  effect->setChecked(host.EffectOn());
  QObject::connect(effect, &QCheckBox::toggled, this, [&host](bool on) { host.SetEffect(on); });
  auto* moderator = new QPushButton("Open moderator", this);
  QObject::connect(moderator, &QPushButton::clicked, this, [&host] { host.PressOpenModerator(); });
  auto* ui = new QPushButton("Effect interface", this);
  QObject::connect(ui, &QPushButton::clicked, this, [&host] {
    // The booth window when it shows inside this process (the moderator
    // application otherwise shows it on its own).
    if (auto* w = static_cast<QWidget*>(host.OpenUserInterface())) {
      w->show();
      w->raise();
    }
  });
  controls->addWidget(effect);
  controls->addWidget(moderator);
  controls->addWidget(ui);
  controls->addStretch(1);
  controls->addWidget(new QLabel(QString("Output %1 x %2").arg(host.Width()).arg(host.Height()), this));
  layout->addLayout(controls);
  resize(1024, 640);
}
