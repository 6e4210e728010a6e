/*
 * Keeps a drawing's points in chart coordinates, index and value, and converts them to pixels
 * through the drawer, so the drawing follows the chart when its scale changes. press, drag and
 * release form one gesture: while points are missing it places them, and once the shape is
 * complete it moves one point or the whole. press and drag store the drawer that the conversions
 * rely on. RectangleShape adds the painting and edge hits of a two-point box.
 */
#include "canvas/index/Shape.h"

#include <cmath>

#include <QPainter>
#include <QPen>

#include "canvas/index/DrawSpace.h"
#include "canvas/skin/ColorManager.h"
#include "ui/manager/Geometry.h"

namespace canvas {
namespace index {

bool Shape::paint(QPainter *, const QRect &, const DrawerPtr &)
{
    return false;
}

int Shape::hitTest(const QPoint &pos) const
{
    if (!m_drawer)
        return HitNone;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const QPoint at = toPixel(m_points[i]);
        const int dx = at.x() - pos.x();
        const int dy = at.y() - pos.y();
        // A squared distance below 5 is about two pixels: an offset of (2, 0) gives 4 and hits,
        // (2, 1) gives 5 and misses. The first matching point wins.
        if (dx * dx + dy * dy < 5)
            return static_cast<int>(i);
    }
    return HitNone;
}

bool Shape::press(Qt::MouseButtons, const QPoint &pos, const DrawerPtr &drawer)
{
    m_drawer = drawer;
    bool handled = false;
    if (m_kind == 0 || m_points.empty()) {
        m_points.assign(1, toChart(pos));
    } else if (isComplete()) {
        m_hitIndex = hitTest(pos);
        // A body hit and a point hit both start a drag; a miss does not.
        m_dragging = m_hitIndex >= HitBody;
        m_lastPoint = toChart(pos);
        m_pressState = 1;
        m_selected = true;
        handled = true;
    } else if (m_mode == 1 && static_cast<int>(m_points.size()) < m_pointsNeeded) {
        // Placing by separate clicks: a release with too few points sets the mode to 1, and a
        // further press then adds one.
        m_points.push_back(toChart(pos));
    }
    if (m_pressState != 1 && m_mode != 2)
        m_pressState = 1;
    return handled || m_pointsNeeded == 1;
}

bool Shape::drag(Qt::MouseButtons, const QPoint &pos, const DrawerPtr &drawer)
{
    m_drawer = drawer;
    if (isComplete()) {
        if (!m_dragging)
            return false;
        if (m_pressState != 1) {
            m_dragging = false;
            return false;
        }
        const QPointF c = toChart(pos);
        const QPointF delta = c - m_lastPoint;
        // Moved on with every step, so the next delta covers only the new movement.
        m_lastPoint = c;
        if (m_hitIndex == HitBody) {
            for (QPointF &p : m_points)
                p += delta;
        } else if (m_hitIndex >= 0 && m_hitIndex < static_cast<int>(m_points.size())) {
            m_points[m_hitIndex] = c;
        }
        return false;
    }
    if (m_pressState == 1 && !m_points.empty()) {
        // The first drag doubles the start point; the copy then follows the mouse while the start
        // stays.
        if (m_points.size() == 1 && m_pointsNeeded > 1)
            m_points.push_back(m_points.front());
        m_points.back() = toChart(pos);
    }
    return false;
}

void Shape::release()
{
    // 2 means the needed points are placed; 1 lets the next press add another.
    m_mode = static_cast<int>(m_points.size()) == m_pointsNeeded ? 2 : 1;
    m_pressState = 2;
    m_dragging = false;
}

QRect Shape::boundingRect() const
{
    if (m_points.size() < 2)
        return QRect(0, 0, 1, 1);
    return QRect(toPixel(m_points[0]), toPixel(m_points[1])).normalized();
}

QRectF Shape::chartRect() const
{
    if (m_points.size() < 2)
        return QRectF();
    const QPointF &a = m_points[0];
    const QPointF &b = m_points[1];
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::fabs(a.x() - b.x()),
                  std::fabs(a.y() - b.y()));
}

int Shape::cornerCode(const QPoint &pos) const
{
    const QRect r = boundingRect();
    const QPoint centre = r.center();
    // Gives 0 for upper left, 1 upper right, 16 lower left and 17 lower right; the centre itself
    // counts as upper left.
    return (pos.x() > centre.x() ? 1 : 0) + (pos.y() > centre.y() ? 16 : 0);
}

QPointF Shape::toChart(const QPoint &pos) const
{
    if (!m_drawer || !m_drawer->owner())
        return QPointF();
    const QRect &plot = m_drawer->owner()->getPlotRect();
    return QPointF(m_drawer->pixelToIndex(pos.x(), plot), m_drawer->pixelToValue(pos.y(), plot));
}

QPoint Shape::toPixel(const QPointF &point) const
{
    if (!m_drawer || !m_drawer->owner())
        return QPoint();
    const QRect &plot = m_drawer->owner()->getPlotRect();
    return QPoint(static_cast<int>(m_drawer->indexToPixel(point.x(), plot)),
                  static_cast<int>(m_drawer->valueToPixel(point.y(), plot)));
}

void Shape::paintHandles(QPainter *painter) const
{
    if (!m_selected)
        return;
    painter->save();
    painter->setPen(QPen(manager::ColorManager::instance().color(1), m_handlePenWidth));
    painter->setBrush(Qt::NoBrush);
    for (const QPointF &p : m_points) {
        const QPoint at = toPixel(p);
        painter->drawRect(QRect(at.x() - 2, at.y() - 2, 4, 4));
    }
    painter->restore();
}

RectangleShape::RectangleShape()
{
    m_kind = 8;
}

bool RectangleShape::paint(QPainter *painter, const QRect &, const DrawerPtr &)
{
    if (m_points.size() != 2 || !painter)
        return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(m_color, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(boundingRect());
    painter->restore();
    // Drawn after restore, so the handles do not inherit the antialiasing set above.
    paintHandles(painter);
    return true;
}

int RectangleShape::hitTest(const QPoint &pos) const
{
    const int base = Shape::hitTest(pos);
    // Corners are tested before edges, so that grabbing one resizes the box instead of moving it.
    if (base >= HitBody)
        return base;
    // Without a drawer both corners convert to the origin, and the edge test would hit near it.
    if (!m_drawer)
        return HitNone;
    const QRect r = boundingRect();
    const QPoint tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(), br = r.bottomRight();
    if (utils::pointNearSegment(tl, bl, pos, 5.0) || utils::pointNearSegment(tr, br, pos, 5.0)
        || utils::pointNearSegment(bl, br, pos, 5.0) || utils::pointNearSegment(tl, tr, pos, 5.0))
        return HitBody;
    if (m_interiorHit && r.contains(pos))
        return HitBody;
    return HitNone;
}

ShapePtr createRectangleShape()
{
    return std::make_shared<RectangleShape>();
}

} // namespace index
} // namespace canvas
