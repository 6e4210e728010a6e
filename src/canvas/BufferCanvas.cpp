#include "canvas/BufferCanvas.h"

#include <QPainter>

#include "canvas/BufferPixmap.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {

void BufferCanvas::setGeometry(const QRect &rect)
{
    Canvas::setGeometry(rect);
    // The saved pixels show the old place; the next paint saves new ones.
    if (m_buffer.size() != rect.size())
        releaseBuffer();
    setFlag(FlagBufferStale, true);
}

void BufferCanvas::setVisible(bool visible)
{
    Canvas::setVisible(visible);
    if (!visible)
        releaseBuffer();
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
    if (!geometry().isValid())
        return;
    paintContent();
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return;
    utils::paintBorderLines(device, geometry(), border());
    if (m_buffer.size() != geometry().size())
        m_buffer = newBufferPixmap(geometry().size(), false);
    if (!m_buffer.isNull()) {
        QPainter painter(&m_buffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QPoint(0, 0), *device, geometry());
        painter.end();
        // Copying the buffer back would put the same pixels where they are.
        m_deviceHoldsBuffer = m_buffer.depth() == device->depth();
    }
    drawOverlay(screenshotMode() ? QPoint(kOffscreenCursor, kOffscreenCursor) : cursorPos());
    m_deviceHoldsBuffer = false;
}

void BufferCanvas::repaintArea(const QRect &rect)
{
    QPixmap *device = paintDevice();
    if (!geometry().isValid() || testFlag(FlagBufferStale) || !device || m_buffer.isNull()) {
        paint();
        return;
    }
    if (m_deviceHoldsBuffer) {
        m_deviceHoldsBuffer = false;
        return;
    }
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(rect.topLeft(), m_buffer, rect.translated(-geometry().topLeft()));
}

void BufferCanvas::invalidate(const QRect &rect, const int &mode)
{
    setFlag(FlagBufferStale, true);
    Canvas::invalidate(rect, mode);
}

} // namespace canvas
