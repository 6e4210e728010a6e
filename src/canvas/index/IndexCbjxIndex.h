#pragma once

#include <vector>

#include "canvas/index/Index.h"

namespace canvas {
namespace index {

// The cost average line of an index: its level weighted by the volume
// traded at it since the start of the series. Result columns: 0 the line,
// 1 the running sum of level times volume, 2 the running volume.
class IndexCbjxIndex : public Index
{
    Q_OBJECT

public:
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    // Appends one output point per input point from the first one the
    // output lacks; a shorter input starts the output again.
    void calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input,
                   std::vector<IndexPoint> &output) override;

protected:
    // The output point of input point i; the outputs before i are complete.
    virtual void computePoint(const std::vector<IndexPoint> &input, std::size_t i,
                              std::vector<IndexPoint> &output);
};

} // namespace index
} // namespace canvas
