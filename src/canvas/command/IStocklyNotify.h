#pragma once

#include "ui/manager/quote/QuoteDataTypes.h"

namespace canvas {
namespace command {

// Told by an intraday request of every answer: the series merged so far,
// the series just received, and whether the answer replaced everything.
class IStocklyNotify
{
public:
    virtual ~IStocklyNotify() = default;
    virtual void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                                 const ui::manager::StocklySeries &received, bool isFull)
        = 0;
};

} // namespace command
} // namespace canvas
