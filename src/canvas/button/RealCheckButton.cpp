/*
 * Draws just the current state's picture, scaled into a box of m_boxImage's size that starts after
 * the indent taken off by workingRect. Without a box size or a current picture only the background
 * is painted.
 */
#include "canvas/button/RealCheckButton.h"

#include <QPainter>

#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace button {

void RealCheckButton::paint()
{
    if (!geometry().isValid())
        return;
    eraseBackground(geometry());
    QPainter painter;
    if (!beginPaint(painter, false))
        return;
    const QRect working = workingRect();
    const QSize box = manager::ImageManager::instance().size(m_boxImage);
    const QPixmap *image = currentPixmap();
    if (!box.isEmpty() && image) {
        QRect boxRect(QPoint(0, 0), box);
        // A 16 high box in a 21 high rectangle starts (21 - 16) / 2 = 2 pixels down.
        boxRect.moveTop(working.top() + (working.height() - box.height()) / 2);
        boxRect.moveLeft(working.left());
        utils::drawPicture(painter, boxRect, *image);
    }
    finishPaint(painter);
}

} // namespace button
} // namespace canvas
