#pragma once

#include <map>
#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace canvas {
namespace index {

class IDrawer;
class Index;
class IndexDataSet;

// Paints the visible result points of an index in one style: the pane's
// painter and plot, the mapping, the day sets by day number, colour ids,
// the index, the line ids and the largest bar that may be drawn.
using LinePainter
    = void (*)(QPainter *painter, QRect *plot, IDrawer *drawer,
               const std::map<int, std::shared_ptr<IndexDataSet>> &sets, const std::vector<int> &colours,
               Index *index, const std::vector<int> &lines, int maxIndex);

// The painter of a style id; style 0 for an unknown id.
LinePainter createLinePainter(int style);

} // namespace index
} // namespace canvas
