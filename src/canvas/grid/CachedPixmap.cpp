/*
 * Allocates an off-screen pixmap for an area and copies parts of it to a device; painting into it
 * and acting on the dirty flag are left to the caller.
 */
#include "canvas/grid/CachedPixmap.h"

#include <QPainter>

#include "canvas/BufferPixmap.h"

namespace canvas {
namespace grid {

void CachedPixmap::prepare(const QRect &rect, qreal ratio)
{
    // QRect's right() is left + width - 1, so a side of one pixel is refused too: the smallest
    // area is 2 x 2. A refusal leaves the previous pixmap and area in place.
    if (rect.right() > rect.left() && rect.bottom() > rect.top() && !rect.size().isEmpty()) {
        pixmap = newBufferPixmap(rect.size(), true, ratio);
        area = rect;
        valid = true;
    } else {
        valid = false;
    }
}

bool CachedPixmap::setDirty(bool flag)
{
    const bool changed = dirty != flag;
    dirty = flag;
    return changed;
}

void CachedPixmap::drawTo(QPaintDevice *device, const QRect &target, const QPoint &sourceOffset) const
{
    if (!device || pixmap.isNull())
        return;
    QPainter painter(device);
    drawBufferPart(painter, target.topLeft(), pixmap, QRect(sourceOffset, target.size()));
}

} // namespace grid
} // namespace canvas
