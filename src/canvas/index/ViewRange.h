#pragma once

#include <memory>

#include "canvas/Canvas.h"

namespace canvas {
namespace index {

class IInParentRect;

// The visible window of a chart, shared by the panes, drawers and time bar
// of one chart window: which positions are shown, the kind of time axis,
// where the newest data lie and whether the window follows them. Positions
// are seconds of trading time, minute indexes or bar indexes by mode.
class ViewRange
{
public:
    enum Mode : int { Seconds = 1, Intraday = 2, DayBar = 4, MinuteBar = 8 };

    ViewRange();

    void setBarRange(int first, int last);
    // The window keeps its width and ends at the lower bound.
    void resetToStart();
    // Marks the owner dirty, when it still exists.
    void notifyOwner();

    void setIntradayMode();
    void setDayBarMode();
    void setMinuteBarMode();
    bool isSecondsMode() const { return (mode & Seconds) != 0; }
    bool isIntraday() const { return (mode & Intraday) != 0; }
    bool isDayBarMode() const { return (mode & DayBar) != 0; }
    bool isMinuteBarMode() const { return (mode & MinuteBar) != 0; }

    void setBounds(int lower, int upper);
    int getLower() const { return m_lower; }
    int getUpper() const { return m_upper; }
    void setOwner(const CanvasWeakPtr &owner) { m_owner = owner; }
    CanvasWeakPtr getOwner() const { return m_owner; }
    // Not owned.
    void setHitArea(IInParentRect *area) { m_hitArea = area; }
    IInParentRect *getHitArea() const { return m_hitArea; }
    void setAxisMax(int n) { m_axisMax = n; }
    int getAxisMax() const { return m_axisMax; }

    int first = 0;
    int last = 100;
    int zoomStep = 1;
    int dataEnd = 100;
    double invCount = 1.0 / 101;
    double count = 101;
    bool follow = true;
    bool crossHair = true;
    int mode = Seconds;

private:
    static constexpr int kAxisEnd = 0xFFFFFF;

    int m_lower = 900;
    int m_upper = 15300;
    CanvasWeakPtr m_owner;
    int m_axisMax = 0;
    IInParentRect *m_hitArea = nullptr;
};

using ViewRangePtr = std::shared_ptr<ViewRange>;

} // namespace index
} // namespace canvas
