#pragma once

#include "ui/manager/quote/QuoteDataTypes.h"

namespace ui {
namespace manager {

// A day-bar leaf waiting at the bridge under its sequence number.
class IDailyDataNotifiedObject
{
public:
    virtual ~IDailyDataNotifiedObject() = default;
    // The history answer of seq is in the store.
    virtual void onComplete(int seq) = 0;
    // A real-time increment for seq, ascending by code.
    virtual void onData(int seq, const DailyColumn &rows) = 0;
};

} // namespace manager
} // namespace ui
