/*
 * Measures how close points lie to lines, stretches a pair of parallel lines to the edges of a
 * rectangle, and finds the bounds and angles of drawn shapes. The functions are independent of
 * each other and keep no state. Integer coordinates are widened to double for the line arithmetic,
 * and computed coordinates are cut towards zero on the way back to pixels.
 */
#include "ui/manager/Geometry.h"

#include <cmath>

namespace utils {

namespace {

bool strictlyBetween(int value, int first, int second)
{
    // The ends may come in either order; a value equal to an end is not between.
    return (value > first && value < second) || (value > second && value < first);
}

bool closedBetween(double value, double first, double second)
{
    return (value >= first && value <= second) || (value >= second && value <= first);
}

int truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

bool pointNearSegment(const QPoint &a, const QPoint &b, const QPoint &p, double tolerance)
{
    // Outside both spans (always so for a == b): never near, and no division.
    if (!strictlyBetween(p.x(), a.x(), b.x()) && !strictlyBetween(p.y(), a.y(), b.y()))
        return false;
    // A * x + B * y + C = 0 is the line through a and b, and dividing by the root of A * A + B * B
    // makes it a signed distance. Widening first keeps the products from overflowing int.
    const double A = static_cast<double>(a.y()) - b.y();
    const double B = static_cast<double>(b.x()) - a.x();
    const double C = static_cast<double>(a.x()) * b.y() - static_cast<double>(b.x()) * a.y();
    // Cut to whole pixels before the test: a distance of 2.9 counts as 2 and passes a tolerance of
    // 2.5.
    const double d = std::trunc((A * p.x() + B * p.y() + C) / std::sqrt(A * A + B * B));
    return std::fabs(d) < tolerance;
}

bool pointNearLine(const QPoint &a, const QPoint &b, const QPoint &p, double tolerance)
{
    const double dx = static_cast<double>(b.x()) - a.x();
    const double dy = static_cast<double>(b.y()) - a.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return false;
    const double cosine = dx / length;
    const double sine = dy / length;
    // The cross product of the unit direction and the vector from a to p is the distance to the
    // endless line, so p may lie far beyond a or b.
    return std::fabs(sine * (p.x() - a.x()) - cosine * (p.y() - a.y())) < tolerance;
}

double pointLineDistance(double x1, double y1, double x2, double y2, double px, double py)
{
    // A point outside both spans gets this fixed large value in place of a measured distance.
    if (!closedBetween(px, x1, x2) && !closedBetween(py, y1, y2))
        return 10000;
    const double denominator = std::sqrt((y1 - y2) * (y1 - y2) + (x2 - x1) * (x2 - x1));
    // A segment of no length gets here when the point shares its x or y; the distance to that
    // single point is returned.
    if (denominator == 0)
        return std::hypot(px - x1, py - y1);
    return std::fabs((y1 - y2) * px + (x2 - x1) * py + (y2 * x1 - y1 * x2)) / denominator;
}

bool extendParallelLines(QPoint &a, QPoint &b, const QPoint &c, QPoint &d, QPoint &e, const QRect &rect)
{
    const double dx = static_cast<double>(b.x()) - a.x();
    const double dy = static_cast<double>(b.y()) - a.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return false;
    const double cosine = dx / length;
    const double sine = dy / length;
    // Kept because a is overwritten before b is worked out from it. c is read until the last
    // assignment, so it must not be the same object as a, b or d.
    const QPoint a0 = a;
    // Steeper than 45 degrees meets the top and bottom edges; the other form
    // would divide by a cosine near zero.
    if (std::fabs(sine) > std::fabs(cosine)) {
        const double top = rect.top();
        const double bottom = rect.bottom();
        // (top - y) / sine is the way along the line to the edge, and times the cosine it is the
        // shift in x. From (30, 40) in direction (3, 4), top 0 gives -40 / 0.8 * 0.6 = -30, so x
        // is 0. a and d land on the top edge, b and e on the bottom, whichever way the line ran.
        a = QPoint(truncated(a0.x() + (top - a0.y()) / sine * cosine), rect.top());
        b = QPoint(truncated(a0.x() + (bottom - a0.y()) / sine * cosine), rect.bottom());
        d = QPoint(truncated(c.x() + (top - c.y()) / sine * cosine), rect.top());
        e = QPoint(truncated(c.x() + (bottom - c.y()) / sine * cosine), rect.bottom());
    } else {
        const double left = rect.left();
        const double right = rect.right();
        a = QPoint(rect.left(), truncated(a0.y() + (left - a0.x()) / cosine * sine));
        b = QPoint(rect.right(), truncated(a0.y() + (right - a0.x()) / cosine * sine));
        d = QPoint(rect.left(), truncated(c.y() + (left - c.x()) / cosine * sine));
        e = QPoint(rect.right(), truncated(c.y() + (right - c.x()) / cosine * sine));
    }
    return true;
}

QRect shapeBoundingRect(const QPoint &a, const QPoint &b, bool box)
{
    if (box)
        return QRect(a, b).normalized();
    const float dx = static_cast<float>(b.x() - a.x());
    const float dy = static_cast<float>(b.y() - a.y());
    // a and b are the ends of a circle's diameter. For (0, 0) and (6, 8) the radius is 5, the
    // centre (3, 4), and the result starts at (-2, -1) with side 10.
    const float r = std::sqrt(dx * dx + dy * dy) / 2;
    const int cx = (a.x() + b.x()) / 2;
    const int cy = (a.y() + b.y()) / 2;
    const int side = truncated(2 * r);
    return QRect(truncated(cx - r), truncated(cy - r), side, side);
}

double vectorAngle(double dx, double dy)
{
    // Avoids dividing by a dx near zero. A vector of no length gives 270.
    if (std::fabs(dx) < 1e-7)
        return dy > 0 ? 90 : 270;
    double angle = std::atan(dy / dx) * (180 / 3.1415926);
    // atan covers only the right half-plane, so the left half is turned by 180. Results run from
    // about -90 to 270: (1, -1) gives -45, not 315.
    if (dx < 0)
        angle += 180;
    return angle;
}

} // namespace utils
