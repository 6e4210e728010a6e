#pragma once

#include "ui/manager/quote/QuoteDataTypes.h"

namespace ui {
namespace manager {

// Whoever takes intraday answers: mergeType is a StocklyMergeType; the
// callee may modify the series.
class IStocklyReceiver
{
public:
    virtual ~IStocklyReceiver() = default;
    virtual void onStocklyData(int id, int mergeType, StocklySeries &series) = 0;
};

} // namespace manager
} // namespace ui
