/*
 * Draws an index's lines and answers cursor queries against the same per-day point lists. Drawing
 * hands over to the caller's line painter, in one case with the drawer's value range swapped for
 * the duration. The cursor queries run the other way: a pixel becomes a bar, the bar a time key,
 * and a binary search finds the key, so the points must be in ascending key order. No index state
 * is kept here; everything arrives as arguments.
 */
#include "canvas/index/IndexPainter.h"

#include <algorithm>
#include <cmath>

#include <QPoint>
#include <QRect>

#include "canvas/index/DrawSpace.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/Index.h"
#include "canvas/manager/TimeAxisManager.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/Geometry.h"

namespace canvas {
namespace index {

const std::vector<IndexPoint> &IndexPainter::noPoints()
{
    static const std::vector<IndexPoint> none;
    return none;
}

void IndexPainter::paint(QPainter *painter, QRect *plot, IDrawer &drawer, LinePainter linePainter,
                         const DaySets &sets, const manager::IndexDesc &desc, const ValueRange &range,
                         Index *index, const std::vector<int> &lines, int maxIndex)
{
    const std::vector<int> &colours = desc.drawerDesc.clrs;
    if (desc.drawself == 0) {
        linePainter(painter, plot, &drawer, sets, colours, index, lines, maxIndex);
        return;
    }
    if (sets.size() != 1)
        return;
    // With bounds -3 and 5, m is 5 and the drawer works over -10 to 10, so zero sits at mid-height
    // and the lines stay within the middle half. The old range must go back afterwards, because
    // the drawer belongs to the caller.
    const double m = std::max(std::fabs(range.min), std::fabs(range.max));
    const auto saved = drawer.swapRange(-2 * m, 2 * m);
    linePainter(painter, plot, &drawer, sets, colours, index, lines, maxIndex);
    drawer.swapRange(saved.first, saved.second);
}

const std::vector<IndexPoint> &IndexPainter::pointsAt(const DaySets &sets, const IDrawer &drawer,
                                                      const ViewRange &view, int page, int maxIndex,
                                                      const QPoint &point, int &position)
{
    position = -1;
    const QRect plot = drawer.owner()->getPlotRect();
    // Adding 0.5 before the cast rounds to the nearest bar: 7.6 becomes 8.1 and then 8.
    int bar = static_cast<int>(drawer.pixelToIndex(point.x(), plot) + 0.5);
    // The inner max keeps the upper bound from falling below the lower one when the view is empty,
    // as std::clamp requires.
    bar = std::clamp(bar, view.first, std::max(view.first, view.last));
    int dayKey = 0;
    if (view.mode & ViewRange::MinuteBar)
        dayKey = std::max(0, manager::TimeAxisManager::getInstance().barToDayIndex(page, bar));
    // Starts at the cursor's day and moves on to later sets while the bar lies in none so far. Off
    // minute-bar charts the search begins at key 0.
    for (auto it = sets.lower_bound(dayKey); it != sets.end(); ++it) {
        const IndexDataSet &set = *it->second;
        if (!set.isInDay(bar))
            continue;
        const int t = set.indexToTime(std::min(bar, maxIndex));
        // Takes the first point at or after t, else the last one: with keys 10, 20 and 30, t = 15
        // gives position 1 and t = 40 gives position 2.
        const auto found = std::lower_bound(set.results.begin(), set.results.end(), t, lessByKey);
        if (found != set.results.end())
            position = static_cast<int>(found - set.results.begin());
        else if (!set.results.empty() && set.results.back().key < t)
            position = static_cast<int>(set.results.size()) - 1;
        else if (set.results.empty() && it == sets.begin())
            position = 0;
        if (position < 0)
            return noPoints();
        // Handed out, not copied: the label asks on every paint, and the
        // list may hold a hundred thousand bars.
        return set.results;
    }
    return noPoints();
}

double IndexPainter::hitTest(const std::vector<IndexPoint> &points, const IDrawer &drawer,
                             const IndexDataSet &set, const Index &index, int firstKey, int lastKey,
                             const QPoint &point)
{
    const QRect plot = drawer.owner()->getPlotRect();
    auto lower = std::lower_bound(points.begin(), points.end(), firstKey, lessByKey) - points.begin();
    // Steps back one point so that the segment entering from left of firstKey is measured too.
    lower = std::max<long>(lower - 1, 0);
    auto upper = std::lower_bound(points.begin(), points.end(), lastKey, lessByKey) - points.begin();
    if (upper == static_cast<long>(points.size()))
        upper = 0;
    double best = 10000;
    for (long i = lower; i + 1 <= upper && i + 1 < static_cast<long>(points.size()); ++i) {
        const double v0 = points[i].at(0);
        const double v1 = points[i + 1].at(0);
        // A missing value at either end leaves a gap in the line, so that segment has no distance.
        if (!utils::isValidNumber(v0) || !utils::isValidNumber(v1))
            continue;
        const double x0 = drawer.indexToPixel(set.timeToIndex(points[i].key), plot);
        const double x1 = drawer.indexToPixel(set.timeToIndex(points[i + 1].key), plot);
        const double y0 = drawer.valueToPixel(index.transformValue(&v0), plot);
        const double y1 = drawer.valueToPixel(index.transformValue(&v1), plot);
        best = std::min(best, utils::pointLineDistance(x0, y0, x1, y1, point.x(), point.y()));
    }
    return best;
}

} // namespace index
} // namespace canvas
