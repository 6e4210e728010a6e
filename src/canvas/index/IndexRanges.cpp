/*
 * Works out two ranges from an index's results: the value range of the visible points, gathered
 * across the day sets, and the bar range of a view that follows the newest bar. The first only
 * widens the range it is given, so the caller decides where it starts.
 */
#include "canvas/index/IndexRanges.h"

#include <algorithm>

#include "canvas/index/DrawSpace.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

void IndexRanges::scanVisible(const DaySets &sets, const ViewRange &view, const std::vector<int> &lines,
                              int maxIndex, ValueRange &range, Position &minPos, Position &maxPos)
{
    const int type = range.rangeType;
    const int first = view.first;
    const int last = view.last;
    for (const auto &entry : sets) {
        const IndexDataSet &set = *entry.second;
        const int n = static_cast<int>(set.results.size());
        // Runs from the newest point back, so the first bar left of the view ends the day's scan;
        // this relies on ascending keys.
        for (int i = n - 1; i >= 0; --i) {
            const IndexPoint &point = set.results[i];
            const int bar = set.timeToIndex(point.key);
            if (bar < first)
                break;
            if (bar > last || bar > maxIndex)
                continue;
            if (type == ValueRange::FromZeroAbs && i == 0)
                continue;
            for (int line : lines) {
                const double v = point.at(line);
                if (!utils::isValidNumber(v))
                    continue;
                range.extendValue(v);
                // Compared after the widening, so equality means that v set or tied the bound. A
                // tie moves the position to the point scanned later, which within a day is the
                // older one.
                if (v == range.max)
                    maxPos = {set.dayNumber, n - 1 - i};
                else if (v == range.min)
                    minPos = {set.dayNumber, n - 1 - i};
            }
        }
    }
}

void IndexRanges::followNewest(const IndexDataSet &set, ViewRange &view, DrawSpace *space)
{
    int key = set.results.empty() ? 0 : set.results.back().key;
    const int lower = view.getLower();
    // Keeps upper from falling below lower, which both clamps below depend on.
    const int upper = std::max(view.getLower(), view.getUpper());
    int total = std::clamp(view.dataEnd, lower, upper);
    key = std::clamp(key, lower, upper);
    if (total < key)
        total = key;
    if (view.follow && view.last < key) {
        if (!space)
            return;
        // Shifts both ends equally, so the width stays: a view of 100 to 199 with the newest key
        // at 205 becomes 106 to 205.
        space->setRange(key + view.first - view.last, key, view.zoomStep, std::max(key, total));
        view.notifyOwner();
    }
}

} // namespace index
} // namespace canvas
