#pragma once

#include <QPixmap>
#include <QRect>

#include "canvas/Canvas.h"

namespace canvas {

// The base of panels, buttons, title bars and most components. It can keep a
// snapshot of its own pixels (setBuffered) and restore areas from it with one
// copy instead of repainting its subtree; no canvas of the client switches
// that on, so it paints like a plain canvas.
class SimpleCanvas : public Canvas
{
    Q_OBJECT

public:
    SimpleCanvas() = default;

    void setBuffered(bool on);
    const QPixmap &snapshot() const { return m_snapshot; }

    void setGeometry(const QRect &rect) override;
    void paint() override;
    void repaintArea(const QRect &rect) override;
    void invalidate(const QRect &rect, const int &mode) override;

private:
    QPixmap m_snapshot;
    // The device pixels the snapshot holds.
    QRect m_snapshotCells;
};

// A canvas that draws nothing, not even its children: the holder of an
// embedded widget, which copies the holder's background under itself.
class SimpleCanvasEx : public Canvas
{
    Q_OBJECT

public:
    SimpleCanvasEx() = default;

    void paint() override;
};

} // namespace canvas
