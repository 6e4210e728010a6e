/*
 * Connects a canvas tree to the WidgetCanvas that hosts it: buffers, repaints and background
 * erasing go through the host, and do nothing or give null without one. setContent() leaves a
 * single child, which setGeometry() stretches over the view. Keys are offered to sigPreKeyDown
 * before they enter the tree.
 */
#include "canvas/GlobalCanvasView.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>

#include "canvas/BufferPixmap.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/WidgetCanvas.h"

namespace canvas {

WidgetCanvas *GlobalCanvasView::host() const
{
    return qobject_cast<WidgetCanvas *>(hostWidget());
}

void GlobalCanvasView::setContent(const CanvasPtr &content)
{
    // These shared pointers keep the old children alive while they are taken out, until
    // releaseDropped() handles them.
    const std::vector<CanvasPtr> before = children();
    while (!children().empty())
        removeChild(children().back());
    addChild(content);
    // A handler below a modal window may run in what it showed.
    releaseDropped(before);
}

CanvasPtr GlobalCanvasView::content() const
{
    return children().empty() ? CanvasPtr() : children().back();
}

QPixmap *GlobalCanvasView::backBuffer()
{
    WidgetCanvas *widget = host();
    return widget ? widget->backBuffer() : nullptr;
}

QPixmap *GlobalCanvasView::background()
{
    WidgetCanvas *widget = host();
    return widget ? widget->getBackDC() : nullptr;
}

void GlobalCanvasView::setGeometry(const QRect &rect)
{
    BufferCanvas::setGeometry(rect);
    if (const CanvasPtr first = children().empty() ? CanvasPtr() : children().front())
        first->setGeometry(rect);
}

void GlobalCanvasView::flushArea(const QRect &rect, const int &mode)
{
    WidgetCanvas *widget = host();
    if (!widget)
        return;
    // Mode 1 paints before the call returns, mode 2 queues the area for the next paint event, and
    // other modes do nothing.
    if (mode == 1)
        widget->repaint(rect);
    else if (mode == 2)
        widget->update(rect);
}

void GlobalCanvasView::paintBackground(QPainter &painter, const QRect &rect, bool atOrigin)
{
    QPixmap *pixmap = background();
    if (!pixmap || pixmap->isNull())
        return;
    painter.save();
    // Erasing replaces what was painted before, also where the background is
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // With atOrigin the part of the background under rect lands at 0,0, for a painter whose target
    // starts at rect's corner; otherwise it keeps its own position.
    const QPoint at = atOrigin ? QPoint(0, 0) : rect.topLeft();
    // A flat background is written as a fill: the same pixels without
    // reading the whole background on every erase.
    const QPaintDevice *device = painter.device();
    // The fill is taken only if it gives the same pixels as the copy: the scale must equal the
    // background's pixel ratio and the offset must be whole. An offset of 12.5 would put the edges
    // between pixels, so it goes to drawBufferPart().
    const QTransform transform = painter.deviceTransform();
    QRgb pixel = 0;
    if (device && device->devType() == QInternal::Pixmap
        && static_cast<const QPixmap *>(device)->hasAlphaChannel() && device->depth() == 32
        && painter.opacity() == 1.0 && bufferRect(*pixmap).contains(rect)
        && transform.type() <= QTransform::TxScale && transform.m11() == pixmap->devicePixelRatioF()
        && transform.m22() == pixmap->devicePixelRatioF() && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy()) && flatBackground(*pixmap, pixel))
        fillBufferPart(painter, QRect(at, rect.size()), QColor::fromRgba(pixel));
    else
        drawBufferPart(painter, at, *pixmap, rect);
    painter.restore();
}

bool GlobalCanvasView::flatBackground(const QPixmap &pixmap, QRgb &pixel)
{
    // The cache key changes when the pixmap's content does, so the full scan runs once per
    // background and not on every erase.
    if (pixmap.cacheKey() != m_flatKey) {
        m_flatKey = pixmap.cacheKey();
        // Set before the scan, so a background in another format is also remembered as not flat.
        m_flat = false;
        const QImage image = pixmap.toImage();
        if (image.format() == QImage::Format_ARGB32_Premultiplied && !image.isNull()) {
            const QRgb first = reinterpret_cast<const QRgb *>(image.constScanLine(0))[0];
            // Premultiplied values a colour gives back exactly.
            bool flat = first == 0 || qAlpha(first) == 255;
            // Stops at the first row holding a different pixel; a half-transparent first pixel
            // skips the loop altogether.
            for (int y = 0; flat && y < image.height(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                flat = std::all_of(line, line + image.width(), [first](QRgb p) { return p == first; });
            }
            m_flat = flat;
            m_flatPixel = first;
        }
    }
    // Has a meaning only when the result is true.
    pixel = m_flatPixel;
    return m_flat;
}

bool GlobalCanvasView::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                                const QPoint &cursorPos, bool autoRepeat)
{
    // The filter answers through this reference during emit; true ends the key here, before the
    // child canvases see it.
    bool consumed = false;
    emit sigPreKeyDown(static_cast<uint>(key), text, nativeModifiers, consumed);
    if (consumed)
        return true;
    return BufferCanvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

} // namespace canvas
