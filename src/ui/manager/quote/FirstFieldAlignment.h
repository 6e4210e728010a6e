#pragma once

#include <vector>

#include "ui/manager/quote/IQuoterStocklyAlignment.h"

namespace ui {
namespace manager {

// The alignment of every intraday request tree unless its caller gives
// another: the axis is the buckets of the first series' time tags, rebuilt
// at each full alignment and extended by the real-time rounds. A round's
// point keeps its own time tag.
class FirstFieldAlignment : public IQuoterStocklyAlignment
{
public:
    explicit FirstFieldAlignment(int granularity);

    void align(const std::vector<StocklySeries> &list, StocklySeries *out, int *mergeType) override;

    const std::vector<int> &axis() const { return m_axis; }
    int granularity() const { return m_granularity; }

private:
    std::vector<int> m_axis;
    int m_granularity;
};

} // namespace manager
} // namespace ui
