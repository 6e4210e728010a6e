#pragma once

#include "canvas/BufferCanvas.h"

namespace canvas {

class WidgetCanvas;

// The root of every host's tree: answers the tree's questions about pixmaps
// with the host's, flushes repaints to the host widget, and lets panels
// filter keys before the tree sees them. Its one child is the host's
// content.
class GlobalCanvasView : public BufferCanvas
{
    Q_OBJECT

public:
    GlobalCanvasView() = default;

    // Replaces every child by the content.
    void setContent(const CanvasPtr &content);
    CanvasPtr content() const;

    QPixmap *backBuffer() override;
    QPixmap *background() override;
    // The content gets the same rectangle.
    void setGeometry(const QRect &rect) override;
    void flushArea(const QRect &rect, const int &mode) override;
    // The bottom of every canvas's background: the host's background pixmap.
    void paintBackground(QPainter &painter, const QRect &rect, bool atOrigin) override;
    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;

signals:
    // A receiver that sets consumed takes the key from the tree.
    void sigPreKeyDown(uint key, QString text, uint nativeModifiers, bool &consumed);

protected:
    // No overlay of its own: a copy of the whole window would only double
    // the host's back buffer.
    bool keepsPixels() const override { return false; }

private:
    WidgetCanvas *host() const;
    // Whether the host's background is one transparent or opaque value all
    // over, which erasing can then fill instead of copying; remembered for
    // the pixmap's cache key.
    bool flatBackground(const QPixmap &pixmap, QRgb &pixel);

    qint64 m_flatKey = 0;
    bool m_flat = false;
    QRgb m_flatPixel = 0;
};

} // namespace canvas
