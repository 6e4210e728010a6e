#pragma once

#include <vector>

#include "ui/manager/quote/IQuoterStocklyAlignment.h"

namespace ui {
namespace manager {

// Aligns onto an axis fixed at construction, which real-time rounds never
// extend; a round's point carries its bucket's time tag.
class FixTimeAlignment : public IQuoterStocklyAlignment
{
public:
    FixTimeAlignment(std::vector<int> axis, int granularity);

    void align(const std::vector<StocklySeries> &list, StocklySeries *out, int *mergeType) override;

private:
    const std::vector<int> m_axis;
    const int m_granularity;
};

} // namespace manager
} // namespace ui
