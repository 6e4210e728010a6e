#pragma once

#include <QPixmap>

#include "canvas/Canvas.h"

namespace canvas {

// A canvas that keeps a copy of its pixels as last painted, so that an
// overlay drawn over them (a cross-hair, a hover mark) is erased with one
// copy instead of a repaint of the subtree. The base of the chart and grid
// canvases and of every host's root. The copy is made at the paint that
// needs it and dropped while the canvas is hidden: a cached page out of sight
// holds no window-sized pixels.
class BufferCanvas : public Canvas
{
    Q_OBJECT

public:
    // Where the overlay is drawn while a screenshot is taken: nowhere.
    static constexpr int kOffscreenCursor = 102400;

    BufferCanvas() = default;

    // Background, content and children; clears the stale mark.
    virtual void paintContent();
    // Drawn after the pixels were saved, so they never hold it.
    virtual void drawOverlay(const QPoint &cursorPos);

    void setGeometry(const QRect &rect) override;
    void setVisible(bool visible) override;
    void dropPixels() override;
    void paint() override;
    void repaintArea(const QRect &rect) override;
    void invalidate(const QRect &rect, const int &mode) override;

    // The device's pixels under the canvas; null until the first paint and
    // while hidden.
    const QPixmap &buffer() const { return m_buffer; }

protected:
    void releaseBuffer();
    // Whether the canvas keeps its pixels for an overlay of its own; one
    // without repaints by painting.
    virtual bool keepsPixels() const { return true; }

private:
    QPixmap m_buffer;
    // The device pixels the buffer holds.
    QRect m_bufferCells;
    // From the buffer's save in paint until the overlay's first restore or
    // the overlay's end: the device still holds the buffer's pixels.
    bool m_deviceHoldsBuffer = false;
};

} // namespace canvas
