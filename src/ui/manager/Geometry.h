#pragma once

#include <QPoint>
#include <QRect>

// Geometry of the user-drawn chart shapes.
namespace utils {

// p lies within the tolerance of the segment a-b and inside its x or y span.
bool pointNearSegment(const QPoint &a, const QPoint &b, const QPoint &p, double tolerance);
// p lies within the tolerance of the infinite line through a and b; false
// for a == b.
bool pointNearLine(const QPoint &a, const QPoint &b, const QPoint &p, double tolerance);
// The distance of (px, py) from the line through the two points, or 10000
// when it lies outside both spans; for two equal points, the distance from
// that point.
double pointLineDistance(double x1, double y1, double x2, double y2, double px, double py);
// Moves a and b along their line onto two opposite edges of rect (left and
// right for lines nearer horizontal, top and bottom otherwise) and puts d and
// e where the parallel through c meets the same edges. False, nothing
// changed, for a == b.
bool extendParallelLines(QPoint &a, QPoint &b, const QPoint &c, QPoint &d, QPoint &e, const QRect &rect);
// The box with corners a and b, or the square around the circle whose
// diameter is a-b.
QRect shapeBoundingRect(const QPoint &a, const QPoint &b, bool box);
// Degrees between -90 and 270.
double vectorAngle(double dx, double dy);

} // namespace utils
