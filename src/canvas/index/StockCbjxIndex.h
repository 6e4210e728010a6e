#pragma once

#include <vector>

#include "canvas/index/IndexCbjxIndex.h"

namespace canvas {
namespace index {

// The cost average line of a stock: the amount traded since the open over
// the volume, the price itself until volume arrives.
class StockCbjxIndex : public IndexCbjxIndex
{
    Q_OBJECT

protected:
    void computePoint(const std::vector<IndexPoint> &input, std::size_t i,
                      std::vector<IndexPoint> &output) override;
};

} // namespace index
} // namespace canvas
