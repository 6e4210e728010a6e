#include "canvas/button/RealCheckButton.h"

#include <QPainter>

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
    const QPixmap *box = manager::ImageManager::instance().pixmap(m_boxImage);
    const QPixmap *image = currentPixmap();
    if (box && !box->isNull() && image) {
        QRect boxRect(QPoint(0, 0), box->size());
        boxRect.moveTop(working.top() + (working.height() - box->height()) / 2);
        boxRect.moveLeft(working.left());
        painter.drawPixmap(boxRect, *image);
    }
    finishPaint(painter);
}

} // namespace button
} // namespace canvas
