#pragma once

#include <vector>

#include "canvas/index/Index.h"

namespace canvas {
namespace index {

// An intraday index computed by a chain of streaming calculators over the
// merged lines: one calculator per output line, or one calculator giving
// every line. The chain of a day set is built again whenever its results
// are empty.
class RtComplexIndex : public Index
{
    Q_OBJECT

public:
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void update() override;
};

} // namespace index
} // namespace canvas
