// Drawing vocabulary of the effect particles: ovals, boxes, polygons, smooth
// shapes, lines, rings and arcs in the particle's own frame, measured in a
// unit that each kind derives from its size. Internal to the show effects.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <initializer_list>

#include "overlay/effects/ShowAccess.h"

struct FxPen {
  QPainter* p = nullptr;
  float A = 1;  // alpha passed to the painter, 0 to 1
  float u = 1;  // the unit: coordinates and sizes below are multiples of it

  // A colour with alpha byte k, drawn at int(k * A) / 255.
  QColor Rgb(int r, int g, int b, int k = 255) const;
  QColor Bit(const FxBit& bit, int k = 255) const { return Rgb(bit.r, bit.g, bit.b, k); }

  // Nothing when w or h (in pixels) is under 1.
  void Oval(double x, double y, double w, double h, const QColor& c) const;
  // Nothing when w or h is 0 or less.
  void Box(double x, double y, double w, double h, const QColor& c) const;
  void Poly(std::initializer_list<QPointF> pts, const QColor& c) const;
  void Poly(const QPointF* pts, int n, const QColor& c) const;  // n at most 16
  // Smooth closed shape through n points (quadratic curves between the
  // midpoints of the sides, bending toward each point).
  void Smooth(std::initializer_list<QPointF> pts, const QColor& c) const;
  void Smooth(const QPointF* pts, int n, const QColor& c) const;
  // Straight segment with a round cap; width in pixels.
  void Line(QPointF a, QPointF b, double widthPx, const QColor& c) const;
  // Full circle of radius r about the origin; width in pixels.
  void Ring(double r, double widthPx, const QColor& c) const;
  // Adds an arc about c of radius r from angle a0 to a1 (radians, y down):
  // cw false increases the angle from a0 until it reaches a1, cw true
  // decreases it. Joined to the path's current point by a straight line.
  void Arc(QPainterPath& path, QPointF c, double r, double a0, double a1, bool cw) const;
  void Stroke(const QPainterPath& path, double widthPx, const QColor& c) const;
  void Fill(const QPainterPath& path, const QColor& c) const;

  QPointF At(QPointF q) const { return QPointF(q.x() * u, q.y() * u); }
  static QPen MakePen(double widthPx, const QColor& c);
};

// The picture kinds (Christmas, Halloween, summer, western, New Year and the
// single-look pictures). False for any other kind. Drawn inside the
// transform of DrawThemeBit.
bool DrawFigure(FxPen& pen, const FxBit& bit);
