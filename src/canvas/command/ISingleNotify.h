#pragma once

#include <vector>

#include "ui/manager/quote/QuoteDataTypes.h"

namespace canvas {
namespace command {

// Told by a day-bar request of every answer with rows: the request's id,
// the date of its first field, an unused 0, the rows, and the rows again as
// the one row set of the answer.
class ISingleNotify
{
public:
    virtual ~ISingleNotify() = default;
    virtual void onSingleNotify(int id, int date, int reserved, const ui::manager::DailyRows &rows,
                                const std::vector<ui::manager::DailyRows> &rowSets)
        = 0;
};

} // namespace command
} // namespace canvas
