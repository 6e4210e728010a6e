#pragma once

#include <memory>

#include <QRect>

#include "canvas/SimpleCanvas.h"

namespace canvas {
namespace panel {
namespace standin {

// PLACEHOLDER until the grid's scroll bar lands: only what the scroll panel
// calls (thickness, scrolled area, maximum, line step, value, sigScrollPos),
// with a plain thumb so that a scrolled list can be looked at. Drop this file
// and point ScrollPanel at the real createScrollBarCanvas then.
class ScrollBarCanvas : public SimpleCanvas
{
    Q_OBJECT

public:
    explicit ScrollBarCanvas(int orientation);

    int orientation() const { return m_orientation; }
    void setThickness(int thickness) { m_thickness = thickness; }
    int thickness() const { return m_thickness; }
    void setScrollArea(const QRect &area) { m_scrollArea = area; }
    QRect scrollArea() const { return m_scrollArea; }
    void setMaximum(int maximum);
    int maximum() const { return m_maximum; }
    void setLineStep(int step) { m_lineStep = step; }
    // The panels' name for the line step.
    void setStep(int step) { setLineStep(step); }
    int lineStep() const { return m_lineStep; }

    // Content pixels from the start, 0 to maximum less the visible length.
    int value() const;
    // Moves without a signal, as the owner does.
    void setValue(int value);

    bool wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos) override;
    void drawContent() override;

signals:
    void sigScrollPos(int orientation, int value);

private:
    int visibleLength() const;
    int lastValue() const;

    int m_orientation;
    int m_thickness = 17;
    int m_lineStep = 5;
    int m_maximum = 1024;
    int m_value = 0;
    QRect m_scrollArea;
};

std::shared_ptr<ScrollBarCanvas> createScrollBarCanvas(int orientation);

} // namespace standin
} // namespace panel
} // namespace canvas
