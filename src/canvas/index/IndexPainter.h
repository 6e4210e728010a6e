#pragma once

#include <map>
#include <vector>

#include "canvas/index/IndexDataSet.h"
#include "canvas/index/IndexPoint.h"
#include "canvas/index/LinePainter.h"
#include "canvas/index/ValueRange.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/IndexDesc.h"

class QPainter;
class QPoint;
class QRect;

namespace canvas {
namespace index {

class IDrawer;
class Index;

// What an index draws and what lies under the cursor: its lines through
// its line painter, the result list and position at a point of the plot
// (for the label), and the distance of a point from the first line.
class IndexPainter
{
public:
    using DaySets = std::map<int, IndexDataSetPtr>;

    // The empty list handed out when no point lies under the cursor.
    static const std::vector<IndexPoint> &noPoints();

    // Draws the lines; a definition that scales itself is drawn over twice
    // the larger of its bounds on both sides of 0, and only for one day.
    static void paint(QPainter *painter, QRect *plot, IDrawer &drawer, LinePainter linePainter,
                      const DaySets &sets, const manager::IndexDesc &desc, const ValueRange &range,
                      Index *index, const std::vector<int> &lines, int maxIndex);
    // The result list holding the bar under point and the position in it;
    // noPoints and -1 when none. The bar is kept inside view and maxIndex;
    // on a minute-bar chart of several days page tells the days.
    static const std::vector<IndexPoint> &pointsAt(const DaySets &sets, const IDrawer &drawer,
                                                   const ViewRange &view, int page, int maxIndex,
                                                   const QPoint &point, int &position);
    // The least distance in pixels from point to the first line between
    // the keys firstKey and lastKey of points (set 0's bars); 10000 when
    // nothing is near.
    static double hitTest(const std::vector<IndexPoint> &points, const IDrawer &drawer,
                          const IndexDataSet &set, const Index &index, int firstKey, int lastKey,
                          const QPoint &point);
};

} // namespace index
} // namespace canvas
