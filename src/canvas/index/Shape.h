#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include "canvas/index/IDrawer.h"

class QPainter;

namespace canvas {
namespace index {

// A figure drawn with the mouse over a chart pane. Its points are kept in
// chart coordinates (bar index, value) so it stays on the data when the pane
// scrolls or rescales; the pane's drawer turns them into pixels.
class Shape
{
public:
    // Hit codes besides a point's index.
    enum Hit : int { HitBody = -1, HitNone = -2 };

    Shape() = default;
    virtual ~Shape() = default;

    virtual bool paint(QPainter *painter, const QRect &plot, const DrawerPtr &drawer);
    virtual int hitTest(const QPoint &pos) const;

    // The button argument is not used.
    bool press(Qt::MouseButtons buttons, const QPoint &pos, const DrawerPtr &drawer);
    bool drag(Qt::MouseButtons buttons, const QPoint &pos, const DrawerPtr &drawer);
    void release();

    bool isComplete() const { return m_mode == 2; }
    // (0, 0, 1, 1) while fewer than two points are held.
    QRect boundingRect() const;
    QRectF chartRect() const;
    // 1 right of the centre, plus 16 below it.
    int cornerCode(const QPoint &pos) const;
    void setInteriorHit(bool on) { m_interiorHit = on; }

    QPointF toChart(const QPoint &pos) const;
    QPoint toPixel(const QPointF &point) const;

    const std::vector<QPointF> &points() const { return m_points; }
    int kind() const { return m_kind; }
    int mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    bool isDragging() const { return m_dragging; }

protected:
    void paintHandles(QPainter *painter) const;

    std::vector<QPointF> m_points;
    int m_pressState = 0;
    DrawerPtr m_drawer;
    int m_hitIndex = HitNone;
    int m_kind = 0;
    int m_mode = 0;
    bool m_dragging = false;
    bool m_selected = false;
    QPointF m_lastPoint;
    QColor m_color {255, 0, 0, 255};
    int m_handlePenWidth = 1;
    int m_pointsNeeded = 2;
    bool m_interiorHit = false;
};

using ShapePtr = std::shared_ptr<Shape>;

// Two opposite corners: the chart's zoom rectangle.
class RectangleShape : public Shape
{
public:
    RectangleShape();

    bool paint(QPainter *painter, const QRect &plot, const DrawerPtr &drawer) override;
    int hitTest(const QPoint &pos) const override;
};

ShapePtr createRectangleShape();

} // namespace index
} // namespace canvas
