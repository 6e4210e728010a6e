#pragma once

#include "data/RequestParam.h"

namespace ui {
namespace manager {

class IDailyDataNotifiedObject;

// What the day-bar leaves need of the bridge to open and close server
// requests.
class IStocklyDataNotifier
{
public:
    virtual ~IStocklyDataNotifier() = default;
    // Sends the request; with seq given, writes the sequence number (-1 when
    // nothing was sent) and registers the waiter under it.
    virtual void requestDaily(const client2::data::RequestSubParam &param, IDailyDataNotifiedObject *waiter,
                              int *seq)
        = 0;
    // Cancels seq at the commander and forgets its waiters.
    virtual void cancel(int seq) = 0;
};

} // namespace manager
} // namespace ui
