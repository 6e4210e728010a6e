#pragma once

#include "canvas/index/MkIndex.h"

namespace canvas {
namespace index {

// The back-test of AfTradeIndex on minute bars, carried across days.
class MkTradeIndex : public MkIndex
{
public:
    ~MkTradeIndex() override;

    // Also empties every day's lists, so that the next start recomputes all.
    void stop() override;
    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void setTradeParam(const IndexWeakPtr &index) override { m_signalIndex = index; }
    IndexWeakPtr getTradeParam() const override { return m_signalIndex; }

private:
    void tradeDay(IndexDataSet &set, Index &signal);

    IndexWeakPtr m_signalIndex;
};

} // namespace index
} // namespace canvas
