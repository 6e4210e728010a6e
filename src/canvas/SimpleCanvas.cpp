#include "canvas/SimpleCanvas.h"

#include <QPainter>

namespace canvas {

void SimpleCanvas::setBuffered(bool on)
{
    const bool was = testFlag(FlagBuffered);
    setFlag(FlagBuffered, on);
    if (on && !was) {
        m_snapshot = QPixmap(geometry().size());
        if (isVisible())
            paint();
    }
}

void SimpleCanvas::setGeometry(const QRect &rect)
{
    Canvas::setGeometry(rect);
    m_snapshot = testFlag(FlagBuffered) ? QPixmap(rect.size()) : QPixmap();
}

void SimpleCanvas::paint()
{
    Canvas::paint();
    if (!geometry().isValid() || !testFlag(FlagBuffered))
        return;
    setFlag(FlagBufferStale, false);
    QPixmap *device = paintDevice();
    if (!device || m_snapshot.isNull())
        return;
    QPainter painter(&m_snapshot);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(QPoint(0, 0), *device, geometry());
}

void SimpleCanvas::repaintArea(const QRect &rect)
{
    QPixmap *device = paintDevice();
    if (!testFlag(FlagBuffered) || !geometry().isValid() || testFlag(FlagBufferStale) || !device
        || m_snapshot.isNull()) {
        paint();
        return;
    }
    QPainter painter(device);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(rect.topLeft(), m_snapshot, rect.translated(-geometry().topLeft()));
}

void SimpleCanvas::invalidate(const QRect &rect, const int &mode)
{
    setFlag(FlagBufferStale, true);
    Canvas::invalidate(rect, mode);
}

void SimpleCanvasEx::paint() { }

} // namespace canvas
