#pragma once
// The manual's text view: plain text whose line shapes (title, heading,
// numbered step, two-column line, change entry, paragraph) give it structure.
// The Info tab and the Update page's change list both use it.
#include "booth/settings/SettingsLogic.h"

#include <QWidget>

class MacInfoView : public QWidget {
  Q_OBJECT
 public:
  explicit MacInfoView(QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return _raw; }
  const QList<MacInfoPiece>& pieces() const { return _blocks; }
  // Lays the pieces out at a width; paints them when a painter is given.
  // Returns the height they take.
  int layoutWidth(int width, QPainter* painter) const;
  // Sizes the view to the enclosing scroll view's width and the text's height.
  void refit();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _raw;
  QList<MacInfoPiece> _blocks;
};
