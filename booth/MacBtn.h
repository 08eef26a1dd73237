#pragma once
// The booth's self-drawn button: switch (pill), notice, strip tab, icon
// (mark) and plain styles, with an on state and optional colours.
#include <QAbstractButton>
#include <QColor>
#include <optional>

class MacBtn : public QAbstractButton {
  Q_OBJECT
 public:
  explicit MacBtn(const QString& title = QString(), QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return text(); }

  bool on() const { return _on; }
  void setOn(bool on);
  bool pill() const { return _pill; }
  void setPill(bool pill);
  bool notice() const { return _notice; }
  void setNotice(bool notice) { _notice = notice; }
  // A badge only tells a state: it cannot be pressed (keep it disabled) yet
  // draws at full strength, not faded like a button that is off for now.
  bool badge() const { return _badge; }
  void setBadge(bool badge) {
    _badge = badge;
    update();
  }
  bool strip() const { return _strip; }
  void setStrip(bool strip) { _strip = strip; }
  QString mark() const { return _mark; }
  void setMark(const QString& mark) { _mark = mark; }
  std::optional<QColor> onColor() const { return _onColor; }
  void setOnColor(std::optional<QColor> c) { _onColor = c; }
  std::optional<QColor> inkColor() const { return _inkColor; }
  void setInkColor(std::optional<QColor> c) { _inkColor = c; }
  std::optional<QColor> edgeColor() const { return _edgeColor; }
  void setEdgeColor(std::optional<QColor> c) { _edgeColor = c; }

  // The least width this button keeps (64 switch, 44 with a mark, else 28).
  int minWidth() const { return _minWidth; }
  void fitWidth();
  void style() { update(); }

  // Paints a title centred in rect, shrinking it from 13 px in 0.5 px steps
  // down to 6.5 px, then clipping. Returns the size used (0 when nothing).
  static double drawTitle(QPainter& p, const QString& title, const QRectF& rect, const QColor& ink, bool bold);
  // The title size drawTitle would use.
  static double titleSize(const QString& title, const QRectF& rect, bool bold);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Renders into an image (tests and previews); pressed draws the held look.
  QImage render(const QSize& size, bool pressed);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void paintButton(QPainter& p, const QRectF& bounds, bool pressed) const;
  void drawIcon(QPainter& p, const QRectF& square, const QColor& fill) const;

  bool _on = false;
  bool _pill = false;
  bool _notice = false;
  bool _badge = false;
  bool _strip = false;
  QString _mark;
  std::optional<QColor> _onColor, _inkColor, _edgeColor;
  int _minWidth = 0;
};
