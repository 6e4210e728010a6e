#pragma once

#include <QPoint>
#include <QPointF>

class QMouseEvent;
class QWidget;

namespace canvas {

// The logical pixel that holds the device pixel under the pointer. Qt gives
// a position rounded to the nearest logical pixel, which on a scaled screen
// puts the right or lower device pixels of a logical pixel on the next one:
// a target one logical pixel wide would show its cursor on both device
// pixels and take a press on one only.
QPoint pointerPixel(const QPointF &position);
QPoint pointerPixel(const QMouseEvent &event);

// Qt gives a mouse event to the widget under its rounded position: the last
// device pixels of a child lie outside the child, and the event goes to the
// parent. The parent hands it on to the child (a direct one) where the pixel
// under the pointer is the child's, or always while a press handed on lasts
// (held); true when it did.
bool handOnToChild(QWidget *child, QMouseEvent *event, bool held = false);

} // namespace canvas
