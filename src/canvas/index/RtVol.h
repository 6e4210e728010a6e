#pragma once

#include <vector>

#include "canvas/index/Index.h"

namespace canvas {
namespace index {

// Intraday volume bars: the volume traded in each bucket of the view's zoom
// step, read from the cumulative volume since the open, and the direction
// of its price against the bar before (the first bar against the previous
// close). Result columns: 0 volume, 1 direction, 2 the bucket's latest
// cumulative volume, 3 price.
class RtVol : public Index
{
    Q_OBJECT

public:
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void update() override;
};

} // namespace index
} // namespace canvas
