#pragma once

#include "ui/manager/quote/QuoteDataTypes.h"

namespace ui {
namespace manager {

// Whoever takes day-bar answers: backType is a DailyBackType.
class IDailyReceiver
{
public:
    virtual ~IDailyReceiver() = default;
    virtual void onDailyData(int id, int backType, const DailyRows &rows) = 0;
};

} // namespace manager
} // namespace ui
