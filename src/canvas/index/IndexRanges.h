#pragma once

#include <map>
#include <utility>
#include <vector>

#include "canvas/index/IndexDataSet.h"
#include "canvas/index/ValueRange.h"
#include "canvas/index/ViewRange.h"

namespace canvas {
namespace index {

class DrawSpace;

// The ranges of an index: the values its visible points span (with where
// the lowest and the highest lie), and the pane's view range following the
// newest bar of an intraday chart.
class IndexRanges
{
public:
    using DaySets = std::map<int, IndexDataSetPtr>;
    // {day number, steps back from the last result point}.
    using Position = std::pair<int, int>;

    // Widens range by the lines' values at the bars of view (none past
    // maxIndex) and notes the positions of its bounds; under the
    // from-zero-absolute range type the first point of a day does not count.
    static void scanVisible(const DaySets &sets, const ViewRange &view, const std::vector<int> &lines,
                            int maxIndex, ValueRange &range, Position &minPos, Position &maxPos);
    // Moves a following view range on to the set's newest result.
    static void followNewest(const IndexDataSet &set, ViewRange &view, DrawSpace *space);
};

} // namespace index
} // namespace canvas
