#include "canvas/grid/CachedPixmap.h"

#include <QPainter>

namespace canvas {
namespace grid {

void CachedPixmap::prepare(const QRect &rect)
{
    if (rect.right() > rect.left() && rect.bottom() > rect.top() && !rect.size().isEmpty()) {
        pixmap = QPixmap(rect.size());
        pixmap.fill(QColor(0, 0, 0, 0));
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
    painter.drawPixmap(target.topLeft(), pixmap, QRect(sourceOffset, target.size()));
}

} // namespace grid
} // namespace canvas
