#include "canvas/BufferCanvas.h"

#include "canvas/BufferPixmap.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {

void BufferCanvas::setGeometry(const QRect &rect)
{
    Canvas::setGeometry(rect);
    // The saved pixels show the old place; the next paint saves new ones.
    if (m_buffer.size() != deviceCells(rect, m_buffer.devicePixelRatioF()).size())
        releaseBuffer();
    setFlag(FlagBufferStale, true);
}

void BufferCanvas::setVisible(bool visible)
{
    Canvas::setVisible(visible);
    if (!visible)
        releaseBuffer();
}

void BufferCanvas::dropPixels()
{
    releaseBuffer();
    Canvas::dropPixels();
}

void BufferCanvas::releaseBuffer()
{
    m_buffer = QPixmap();
    m_deviceHoldsBuffer = false;
    setFlag(FlagBufferStale, true);
}

void BufferCanvas::paintContent()
{
    setFlag(FlagBufferStale, false);
    Canvas::paint();
}

void BufferCanvas::drawOverlay(const QPoint &) { }

void BufferCanvas::paint()
{
    QPixmap *device = paintDevice();
    if (!geometry().isValid() || !device || device->isNull())
        return;
    paintContent();
    utils::paintBorderLines(device, geometry(), border());
    // The device's own pixels under the canvas, whole, at any ratio.
    const qreal ratio = device->devicePixelRatioF();
    m_bufferCells = deviceCells(geometry(), ratio);
    // One that no longer keeps its pixels gives them back at its next paint.
    if (!keepsPixels())
        m_buffer = QPixmap();
    else if (m_buffer.size() != m_bufferCells.size() || m_buffer.devicePixelRatioF() != ratio)
        m_buffer = newDeviceBufferPixmap(m_bufferCells.size(), false, ratio);
    if (!m_buffer.isNull()) {
        copyDeviceCells(&m_buffer, QPoint(0, 0), *device, m_bufferCells);
        // Copying the buffer back would put the same pixels where they are.
        m_deviceHoldsBuffer = m_buffer.depth() == device->depth();
    }
    drawOverlay(screenshotMode() ? QPoint(kOffscreenCursor, kOffscreenCursor) : cursorPos());
    m_deviceHoldsBuffer = false;
}

void BufferCanvas::repaintArea(const QRect &rect)
{
    QPixmap *device = paintDevice();
    if (!geometry().isValid() || testFlag(FlagBufferStale) || !device || m_buffer.isNull()
        || m_buffer.devicePixelRatioF() != device->devicePixelRatioF()) {
        paint();
        return;
    }
    if (m_deviceHoldsBuffer) {
        m_deviceHoldsBuffer = false;
        return;
    }
    const QRect cells = deviceCells(rect, m_buffer.devicePixelRatioF()).intersected(m_bufferCells);
    copyDeviceCells(device, cells.topLeft(), m_buffer, cells.translated(-m_bufferCells.topLeft()));
}

void BufferCanvas::invalidate(const QRect &rect, const int &mode)
{
    setFlag(FlagBufferStale, true);
    Canvas::invalidate(rect, mode);
}

} // namespace canvas
