/*
 * Paints like the base canvas and, when FlagBuffered is set, copies the painted device pixels into
 * m_snapshot. FlagBufferStale marks that copy as outdated: geometry changes and invalidation set
 * it, paint clears it. repaintArea copies from the snapshot while it is current and otherwise
 * paints in full.
 */
#include "canvas/SimpleCanvas.h"

#include "canvas/BufferPixmap.h"

namespace canvas {

void SimpleCanvas::setBuffered(bool on)
{
    const bool was = testFlag(FlagBuffered);
    setFlag(FlagBuffered, on);
    // Only the change from off to on paints; a repeated call keeps the current snapshot.
    if (on && !was) {
        setFlag(FlagBufferStale, true);
        if (isVisible())
            paint();
    }
    if (!on)
        m_snapshot = QPixmap();
}

void SimpleCanvas::setGeometry(const QRect &rect)
{
    Canvas::setGeometry(rect);
    // The snapshot is taken anew, of the device's pixels, at the next paint.
    setFlag(FlagBufferStale, true);
}

void SimpleCanvas::paint()
{
    Canvas::paint();
    if (!geometry().isValid() || !testFlag(FlagBuffered))
        return;
    setFlag(FlagBufferStale, false);
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return;
    const qreal ratio = device->devicePixelRatioF();
    m_snapshotCells = deviceCells(geometry(), ratio);
    if (m_snapshot.size() != m_snapshotCells.size() || m_snapshot.devicePixelRatioF() != ratio)
        m_snapshot = newDeviceBufferPixmap(m_snapshotCells.size(), false, ratio);
    copyDeviceCells(&m_snapshot, QPoint(0, 0), *device, m_snapshotCells);
}

void SimpleCanvas::repaintArea(const QRect &rect)
{
    QPixmap *device = paintDevice();
    if (!testFlag(FlagBuffered) || !geometry().isValid() || testFlag(FlagBufferStale) || !device
        || m_snapshot.isNull() || m_snapshot.devicePixelRatioF() != device->devicePixelRatioF()) {
        paint();
        return;
    }
    const QRect cells = deviceCells(rect, m_snapshot.devicePixelRatioF()).intersected(m_snapshotCells);
    // The snapshot starts at its own origin: with m_snapshotCells from (100, 40), device cell
    // (110, 45) is read from (10, 5).
    copyDeviceCells(device, cells.topLeft(), m_snapshot, cells.translated(-m_snapshotCells.topLeft()));
}

void SimpleCanvas::invalidate(const QRect &rect, const int &mode)
{
    setFlag(FlagBufferStale, true);
    Canvas::invalidate(rect, mode);
}

void SimpleCanvasEx::paint() { }

} // namespace canvas
