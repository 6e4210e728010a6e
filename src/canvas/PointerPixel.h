#pragma once

#include <QPoint>
#include <QPointF>

class QMouseEvent;
class QWidget;

namespace canvas {

// The logical pixel a widget shows on the device pixel under the pointer.
// Qt paints a logical pixel x of a window scaled by r on its device pixels
// [qRound(r * x), qRound(r * (x + 1))), and a widget's buffer lands whole at
// the device pixel qRound(r * o) of its place o in the window. Neither is
// the logical pixel holding the device pixel's corner, nor Qt's rounded
// position: at 1.25 or 1.75 a target one logical pixel wide would show on a
// device pixel that takes no press, at 2 on one that gives it to the next.
// position is in the widget, with its fraction; origin is the widget's place
// in its window.
QPoint pointerPixel(const QPointF &position, qreal ratio, const QPoint &origin = QPoint());
// The same for a widget shown in its window at its screen's ratio.
QPoint pointerPixel(const QPointF &position, const QWidget &widget);
QPoint pointerPixel(const QMouseEvent &event, const QWidget &receiver);

// Qt gives a mouse event to the widget under its rounded position: the last
// device pixels of a child lie outside the child, and the event goes to the
// parent. The parent hands it on to the child (a direct one) where the pixel
// under the pointer is the child's, or always while a press handed on lasts
// (held); true when it did.
bool handOnToChild(QWidget *child, QMouseEvent *event, bool held = false);

} // namespace canvas
