#pragma once

#include <vector>

#include "ui/manager/quote/QuoteDataTypes.h"

namespace ui {
namespace manager {

// Puts the series of an intraday request, one per sub-parameter, onto one
// time axis. Without a merge type: the full answer, every series laid onto
// the whole axis. With one: the newest point of a real-time round, and how
// the receiver merges it (a StocklyMergeType).
class IQuoterStocklyAlignment
{
public:
    virtual ~IQuoterStocklyAlignment() = default;
    virtual void align(const std::vector<StocklySeries> &list, StocklySeries *out, int *mergeType) = 0;
};

} // namespace manager
} // namespace ui
