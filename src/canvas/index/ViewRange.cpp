#include "canvas/index/ViewRange.h"

#include "ui/manager/TradingTime.h"

namespace canvas {
namespace index {

ViewRange::ViewRange()
{
    setBarRange(0, 100);
    // 09:30 to 15:00 counted from the 09:15 open without the midday break.
    setBounds(utils::timeToSeconds(0, 15), utils::tradingLength - utils::timeToSeconds(0, 15));
}

void ViewRange::setBarRange(int firstPosition, int lastPosition)
{
    first = firstPosition;
    last = lastPosition;
    count = static_cast<double>(lastPosition) - firstPosition + 1;
    // An empty window (last before first) has no inverse to give.
    invCount = count != 0 ? 1 / count : 0;
}

void ViewRange::resetToStart()
{
    dataEnd = 1;
    setBarRange(m_lower - (last - first), m_lower);
}

void ViewRange::notifyOwner()
{
    if (const CanvasPtr owner = m_owner.lock())
        owner->setFlag(Canvas::FlagDirty, true);
}

void ViewRange::setIntradayMode()
{
    setBounds(0, kAxisEnd);
    mode = Intraday;
}

void ViewRange::setDayBarMode()
{
    setBounds(0, kAxisEnd);
    mode = DayBar;
}

void ViewRange::setMinuteBarMode()
{
    setBounds(0, kAxisEnd);
    mode = MinuteBar;
}

void ViewRange::setBounds(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

} // namespace index
} // namespace canvas
