/*
 * Splits a pane into its rectangles and moves the window of visible bars. layout() derives the
 * other rectangles from the margins, so new margins count from the next layout() on. The window
 * lives in a ViewRange that panes can share, so a zoom through one of them shows in the others.
 * Range changes pass through clampToAxis() before they are stored.
 */
#include "canvas/index/DrawSpace.h"

#include <algorithm>
#include <cmath>

#include "canvas/index/IInParentRect.h"

namespace canvas {
namespace index {

DrawSpace::DrawSpace()
    : m_range(std::make_shared<ViewRange>())
{
}

DrawSpace::~DrawSpace() = default;

void DrawSpace::setSharedViewRange(const ViewRangePtr &range)
{
    // Null is ignored, which keeps m_range usable without checks elsewhere.
    if (range)
        m_range = range;
}

const QRect &DrawSpace::getArea(int index) const
{
    static const QRect empty;
    if (index < 0 || index >= static_cast<int>(m_areas.size()))
        return empty;
    return m_areas[static_cast<std::size_t>(index)];
}

void DrawSpace::setMargins(const QRect &margins)
{
    m_areas[Margins] = margins;
}

void DrawSpace::setBaseMargins(const QRect &margins)
{
    m_areas[BaseMargins] = margins;
}

void DrawSpace::layout(const QRect &whole)
{
    const QRect m = m_areas[Margins];
    m_areas[Whole] = whole;
    // Margins 60, 20, 50 and 30 in a whole of 800 x 400 at the origin leave a plot of 690 x 350
    // from (60, 20).
    const QRect plot = whole.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    m_areas[Plot] = plot;
    QRect title = whole.adjusted(m.left(), 0, -std::min(m.right() - 5, 5), 0);
    title.setBottom(whole.top() + m.top() - 1);
    m_areas[TitleStrip] = title;
    m_areas[PlotBand] = whole.adjusted(m.left(), 0, -m.right(), 0);
    m_areas[LeftAxis] = QRect(whole.left(), plot.top(), m.left() - 1, plot.height());
    m_areas[RightAxis] = QRect(plot.right(), plot.top(), m.right(), plot.height());
    m_gridLines.clear();
    // Using width() - 1 puts the last line on the plot's last column: left 60 and width 690 give
    // 60, 232.25, 404.5, 576.75 and 749.
    for (double k : {0.0, 0.25, 0.5, 0.75, 1.0})
        m_gridLines.push_back(plot.left() + (plot.width() - 1) * k);
}

int DrawSpace::setRange(int first, int last, int zoomStep, int dataEnd)
{
    // The bits compare the requested values, before clamping, with the stored ones, so this has to
    // precede the write.
    int bits = 0;
    if (first != m_range->first)
        bits |= FirstChanged;
    if (last != m_range->last)
        bits |= LastChanged;
    if (zoomStep != m_range->zoomStep)
        bits |= ZoomStepChanged;
    if (dataEnd != m_range->dataEnd)
        bits |= DataEndChanged;
    double f = first;
    double l = last;
    clampToAxis(f, l);
    m_range->setBarRange(static_cast<int>(f), static_cast<int>(l));
    m_range->zoomStep = zoomStep;
    m_range->dataEnd = dataEnd;
    return bits;
}

void DrawSpace::onRangeChanged(int, int, int) { }

void DrawSpace::zoomToCount(int n)
{
    // Counts of 1 to 19 become 20; zero, a negative count or fewer than 20 bars of data change
    // nothing.
    if (n > 0 && n < 20)
        n = 20;
    if (n > m_range->dataEnd)
        n = m_range->dataEnd;
    if (n < 20)
        return;
    double f = static_cast<double>(m_range->last) - n;
    double l = m_range->last;
    clampToAxis(f, l);
    m_range->setBarRange(static_cast<int>(f), static_cast<int>(l));
}

void DrawSpace::setVisibleCount(int n)
{
    n = std::max(n, 1);
    // Narrowing keeps the last bar, widening the first. From 50..80 with data up to 100, 40 bars
    // give 50..90, while 60 would reach 110 and so become 40..100.
    if (n < m_range->last - m_range->first) {
        zoomToCount(n);
        return;
    }
    double f = m_range->first;
    double l = f + n;
    if (l < 1) {
        l = 1;
        f = 0;
    }
    if (l > m_range->dataEnd) {
        l = m_range->dataEnd;
        f = std::max(0.0, static_cast<double>(m_range->dataEnd) - n);
    }
    clampToAxis(f, l);
    m_range->setBarRange(static_cast<int>(f), static_cast<int>(l));
}

bool DrawSpace::hitTest(const QPoint &point) const
{
    if (const CanvasPtr owner = m_range->getOwner().lock()) {
        if (owner->geometry().contains(point))
            return true;
    }
    if (const IInParentRect *area = m_range->getHitArea()) {
        if (area->inParentRect(point))
            return true;
    }
    return m_areas[Whole].contains(point);
}

void DrawSpace::restart()
{
    m_range->follow = true;
    m_range->resetToStart();
}

void DrawSpace::clampToAxis(double &first, double &last) const
{
    const double span = std::trunc(last - first);
    const int axisMax = m_range->getAxisMax();
    // An axis length below 1 switches this off. With 240, a window of 200..250 becomes 0..50;
    // ending exactly at 240 is enough to trigger it.
    if (axisMax >= 1 && axisMax <= last) {
        first = 0;
        last = span;
    }
}

} // namespace index
} // namespace canvas
