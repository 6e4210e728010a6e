#pragma once

#include "canvas/index/AfIndex.h"

namespace canvas {
namespace index {

// Period bars fed through a chain of streaming calculators (moving
// averages, MACD and the like).
class AfComplexIndex : public AfIndex
{
public:
    ~AfComplexIndex() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
};

} // namespace index
} // namespace canvas
