#pragma once

#include "canvas/index/MkIndex.h"

namespace canvas {
namespace index {

// The period bars of every day fed, oldest day first, through one chain of
// streaming calculators kept in the oldest day set, so that the indicator
// runs on across day boundaries.
class MkComplexIndex : public MkIndex
{
public:
    ~MkComplexIndex() override;

    // Also empties every day's lists, so that the next start recomputes all.
    void stop() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;

protected:
    // Every day set but day 0 has its period bars.
    static bool olderDaysReady(IndexDataSets &sets);
};

} // namespace index
} // namespace canvas
