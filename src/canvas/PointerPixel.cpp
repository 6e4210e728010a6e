#include "canvas/PointerPixel.h"

#include <cmath>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace canvas {

QPoint pointerPixel(const QPointF &position)
{
    return QPoint(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
}

namespace {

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

} // namespace

QPoint pointerPixel(const QMouseEvent &event)
{
    return pointerPixel(exactPosition(event));
}

bool handOnToChild(QWidget *child, QMouseEvent *event, bool held)
{
    // An event the child leaves comes back up to the parent: it stays there.
    static bool handing = false;
    if (handing || !child || !child->isVisible() || child->parentWidget() == nullptr)
        return false;
    const QPointF local = exactPosition(*event) - QPointF(child->pos());
    if (!held && !child->rect().contains(pointerPixel(local)))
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
