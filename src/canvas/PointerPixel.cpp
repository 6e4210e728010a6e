#include "canvas/PointerPixel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtMath>

namespace canvas {

namespace {

// Positions made from whole device pixels divided by the ratio.
constexpr qreal kSlack = 1e-6;

// The logical pixel painted on a device pixel, counted from the device
// pixel where the buffer's logical 0 starts.
int paintedPixel(qreal position, qreal ratio, int origin)
{
    const int device = qFloor(position * ratio + kSlack) - qRound(origin * ratio);
    // qRound(r * x) <= device < qRound(r * (x + 1)): x is the last one whose
    // first device pixel is at or before it.
    return qCeil((device + 0.5) / ratio - kSlack) - 1;
}

// The event's position in its receiver, with its fraction: a child widget
// gets its position mapped from the rounded one in its window, whose own
// position keeps the fraction.
QPointF exactPosition(const QMouseEvent &event)
{
    const QPointF local = event.localPos();
    if (local != QPointF(local.toPoint()))
        return local;
    const QPointF window = event.windowPos();
    return local + (window - QPointF(window.toPoint()));
}

QPoint placeInWindow(const QWidget &widget)
{
    return widget.isWindow() ? QPoint() : widget.mapTo(widget.window(), QPoint());
}

} // namespace

QPoint pointerPixel(const QPointF &position, qreal ratio, const QPoint &origin)
{
    if (ratio == 1.0)
        return QPoint(qFloor(position.x()), qFloor(position.y()));
    // In the window's device pixels, then back to the widget's.
    return QPoint(paintedPixel(position.x() + origin.x(), ratio, origin.x()),
                  paintedPixel(position.y() + origin.y(), ratio, origin.y()));
}

QPoint pointerPixel(const QPointF &position, const QWidget &widget)
{
    return pointerPixel(position, widget.devicePixelRatioF(), placeInWindow(widget));
}

QPoint pointerPixel(const QMouseEvent &event, const QWidget &receiver)
{
    return pointerPixel(exactPosition(event), receiver);
}

bool handOnToChild(QWidget *child, QMouseEvent *event, bool held)
{
    // An event the child leaves comes back up to the parent: it stays there.
    static bool handing = false;
    if (handing || !child || !child->isVisible() || child->parentWidget() == nullptr)
        return false;
    const QPointF local = exactPosition(*event) - QPointF(child->pos());
    if (!held && !child->rect().contains(pointerPixel(local, *child)))
        return false;
    QMouseEvent handed(event->type(), local, event->windowPos(), event->screenPos(), event->button(),
                       event->buttons(), event->modifiers(), event->source());
    handed.setTimestamp(event->timestamp());
    handing = true;
    QCoreApplication::sendEvent(child, &handed);
    handing = false;
    event->setAccepted(handed.isAccepted());
    return true;
}

} // namespace canvas
