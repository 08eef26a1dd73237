#pragma once
// The host program's window: the composited output scaled into the window,
// mouse events forwarded to the plug-in in output pixels, and controls for
// the effect switch and the plug-in's "Open moderator" button.
#include <QWidget>

class WallHost;
class QTimer;

class OutputView : public QWidget {
 public:
  OutputView(WallHost& host, QWidget* parent = nullptr);
  // Widget position to output pixels (outside the picture: clamped to it).
  QPoint ToOutput(const QPointF& pos) const;
  // Where the output picture sits in the widget (aspect kept, centred).
  QRectF PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  static int Buttons(Qt::MouseButtons b);
  WallHost& host_;
  QImage shown_;
  QTimer* refresh_ = nullptr;
};

class HostWindow : public QWidget {
 public:
  explicit HostWindow(WallHost& host, QWidget* parent = nullptr);
  OutputView* View() const { return view_; }

 private:
  OutputView* view_ = nullptr;
};
