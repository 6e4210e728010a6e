#pragma once

#include <memory>

#include "canvas/SimpleCanvas.h"
#include "canvas/grid/CursorHold.h"

namespace canvas {
namespace grid {

// A scroll bar of the canvas tree: arrows at both ends, a track and a thumb.
// It scrolls nothing itself; it keeps a thumb position, turns it into a
// content offset (value) and reports user changes with sigScrollPos.
class ScrollBarCanvas : public SimpleCanvas
{
    Q_OBJECT

public:
    enum Part { FirstArrow = 0, Track = 1, SecondArrow = 2, Bar = 3, Thumb = 4, Outside = 5 };

    ScrollBarCanvas();
    ~ScrollBarCanvas() override;

    void setGeometry(const QRect &rect) override;
    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    bool wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftHold(Qt::MouseButtons buttons, const QPoint &pos) override;
    void paint() override;
    void layout() override; // builds the arrows and the thumb
    void setVisible(bool visible) override;

    void setOrientation(int orientation) { m_orientation = orientation; }
    int orientation() const { return m_orientation; }
    void setThickness(int thickness) { m_thickness = thickness; }
    int thickness() const { return m_thickness; }
    void setScrollArea(const QRect &area) { m_scrollArea = area; }
    QRect scrollArea() const { return m_scrollArea; }
    void setLineStep(int step) { m_lineStep = step; }
    int lineStep() const { return m_lineStep; }
    void setMaximum(int maximum);
    int maximum() const { return m_maximum; }
    int value() const;
    // Moves without a signal.
    void setValue(int value);
    void stepLines(int n);
    int maxPosition() const;
    double position() const { return m_position; }
    double pixelsFor(double distance) const;
    void clampPosition();
    void notifyMoved(bool relayout);
    int hitPart(const QPoint &point) const;
    void updateThumb();

    QRect thumbRect() const { return m_thumbRect; }
    QRect trackRect() const { return m_trackRect; }
    bool isConfining() const { return m_hold.isHeld(); }

signals:
    void sigScrollPos(int orientation, int value);

private:
    int lengthOf(const QRect &rect) const;
    int visibleLength() const { return lengthOf(m_scrollArea); }
    int trackLength() const;
    int thumbLengthNow() const;
    bool changeBy(double delta);

    int m_thickness = 17;
    int m_minThumb = 16;
    int m_lineStep = 5;
    int m_orientation = 1;
    int m_maximum = 1024;
    double m_position = 0;
    QRect m_firstArrow;
    QRect m_trackRect;
    QRect m_secondArrow;
    QRect m_barRect;
    QRect m_thumbRect {0, 0, 0, 0};
    QRect m_scrollArea;
    QPoint m_lastPoint;
    int m_pressedPart = Outside;
    CursorHold m_hold;
};

using ScrollBarCanvasPtr = std::shared_ptr<ScrollBarCanvas>;

// A bar of the orientation (0 horizontal, 1 vertical) with its parts.
ScrollBarCanvasPtr createScrollBarCanvas(int orientation);

} // namespace grid
} // namespace canvas
