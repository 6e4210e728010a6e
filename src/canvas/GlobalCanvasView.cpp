#include "canvas/GlobalCanvasView.h"

#include <QPainter>

#include "canvas/WidgetCanvas.h"

namespace canvas {

WidgetCanvas *GlobalCanvasView::host() const
{
    return qobject_cast<WidgetCanvas *>(hostWidget());
}

void GlobalCanvasView::setContent(const CanvasPtr &content)
{
    while (!children().empty())
        removeChild(children().back());
    addChild(content);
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
    painter.drawPixmap(atOrigin ? QPoint(0, 0) : rect.topLeft(), *pixmap, rect);
    painter.restore();
}

bool GlobalCanvasView::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                                const QPoint &cursorPos, bool autoRepeat)
{
    bool consumed = false;
    emit sigPreKeyDown(static_cast<uint>(key), text, nativeModifiers, consumed);
    if (consumed)
        return true;
    return BufferCanvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

} // namespace canvas
