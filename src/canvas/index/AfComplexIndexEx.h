#pragma once

#include "canvas/index/AfIndex.h"

namespace canvas {
namespace index {

// The calculators run on the raw bars; their outputs are folded into
// period bars afterwards, without adjustment.
class AfComplexIndexEx : public AfIndex
{
public:
    ~AfComplexIndexEx() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input,
                   std::vector<IndexPoint> &output) override;
};

} // namespace index
} // namespace canvas
