#pragma once

#include <array>
#include <utility>
#include <vector>

#include <QPoint>
#include <QRect>

#include "canvas/index/ViewRange.h"

namespace canvas {
namespace index {

// What a chart pane draws into: eight layout rectangles, the x positions of
// five vertical grid lines and the shared view range. A chart canvas carries
// it as a base; the time bar holds one of its own.
class DrawSpace
{
public:
    enum Area : int {
        Margins = 0, // left, top, right and bottom widths as the rectangle's edges
        Whole = 1,
        Plot = 2,
        TitleStrip = 3,
        PlotBand = 4,
        BaseMargins = 5, // the margins before screen scaling
        LeftAxis = 6,
        RightAxis = 7
    };
    // Change bits of setRange.
    enum RangeChange : int { FirstChanged = 1, LastChanged = 2, DataEndChanged = 4, ZoomStepChanged = 8 };

    DrawSpace();
    virtual ~DrawSpace();

    ViewRangePtr getViewRange() const { return m_range; }
    void setSharedViewRange(const ViewRangePtr &range);

    // An empty rectangle for an index outside 0..7.
    const QRect &getArea(int index) const;
    const QRect &getMargins() const { return getArea(Margins); }
    const QRect &getWholeRect() const { return getArea(Whole); }
    const QRect &getPlotRect() const { return getArea(Plot); }
    const QRect &getTitleRect() const { return getArea(TitleStrip); }
    const QRect &getPlotBand() const { return getArea(PlotBand); }
    const QRect &getBaseMargins() const { return getArea(BaseMargins); }
    const QRect &getLeftAxisRect() const { return getArea(LeftAxis); }
    const QRect &getRightAxisRect() const { return getArea(RightAxis); }
    void setMargins(const QRect &margins);
    void setBaseMargins(const QRect &margins);
    const std::vector<double> &getGridLines() const { return m_gridLines; }

    // The x positions at which the periods of a bar chart change (drawn
    // between the first and the last).
    void setSeparators(const std::vector<int> &positions) { m_separators = positions; }
    const std::vector<int> &getSeparators() const { return m_separators; }

    void layout(const QRect &whole);
    // Returns the RangeChange bits of what differs.
    virtual int setRange(int first, int last, int zoomStep, int dataEnd);
    virtual void onRangeChanged(int, int, int);
    // The last n bars up to the current last one, at least 20.
    void zoomToCount(int n);
    void setVisibleCount(int n);
    bool hitTest(const QPoint &point) const;
    void restart();

    int getFirst() const { return m_range->first; }
    int getLast() const { return m_range->last; }
    int getZoomStep() const { return m_range->zoomStep; }
    int getDataEnd() const { return m_range->dataEnd; }
    void setDataEnd(int n) { m_range->dataEnd = n; }
    bool isFollowing() const { return m_range->follow; }
    void setFollow(bool follow) { m_range->follow = follow; }
    void setAxisMax(int n) { m_range->setAxisMax(n); }

protected:
    // A window that reaches past the end of the day-bar axis restarts at
    // its beginning with the same span.
    void clampToAxis(double &first, double &last) const;

private:
    ViewRangePtr m_range;
    std::array<QRect, 8> m_areas;
    std::vector<double> m_gridLines;
    std::vector<int> m_separators;
};

} // namespace index
} // namespace canvas
