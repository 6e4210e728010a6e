#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

class QPaintDevice;

namespace canvas {
namespace grid {

// An off-screen picture painted once and copied in parts (the grid's
// header row).
struct CachedPixmap
{
    QPixmap pixmap;
    QRect area;
    bool dirty = false;
    bool valid = true;

    // A transparent pixmap of area's size at a device-pixel ratio; a
    // degenerate area only clears valid.
    void prepare(const QRect &rect, qreal ratio);
    // Whether the flag changed.
    bool setDirty(bool flag);
    QPaintDevice *paintDevice() { return &pixmap; }
    // The part (sourceOffset, target's size) drawn at target's top-left.
    void drawTo(QPaintDevice *device, const QRect &target, const QPoint &sourceOffset) const;
};

} // namespace grid
} // namespace canvas
