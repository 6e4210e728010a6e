#pragma once

#include "control/quotecommander/QuoteFsmTypes.h"

namespace client2 {
namespace control {
namespace quote {

// The commander's side of the quote machine: the machine calls these after
// each transition (leave operations belong to transitions, enter operations
// to target states) and reports pairs it does not know through
// onFsmUnception. The machine never owns or deletes its handler, hence the
// protected, non-virtual destructor.
class IFsmHandler
{
public:
    virtual void onFsmUnception(States state, Event event) = 0;
    virtual void onFsmEnterInit() = 0;
    virtual void onFsmLeaveInit() = 0;
    virtual void onFsmEnterLogout() = 0;
    virtual void onFsmEnterLogin() = 0;
    virtual void onFsmEnterError() = 0;
    virtual void onFsmEnterConnecting() = 0;
    virtual void onFsmLeaveConnecting() = 0;
    virtual void onFsmEnterConnected() = 0;
    virtual void onFsmEnterLoginning() = 0;
    virtual void onFsmEnterReceivedCurTradeDate() = 0;
    virtual void onFsmEnterReceivedTradeDates() = 0;
    virtual void onFsmEnterReceivedStockList() = 0;
    virtual void onFsmEnterReceivedSectorList() = 0;
    virtual void onFsmEnterReceivedLastClose() = 0;
    virtual void onFsmEnterRequestCurTradeDate() = 0;
    virtual void onFsmEnterRequestTradeDates() = 0;
    virtual void onFsmEnterRequestStockList() = 0;
    virtual void onFsmEnterRequestSectorList() = 0;
    virtual void onFsmEnterRequestLastClose() = 0;
    virtual void onFsmEnterWorking() = 0;
    virtual void onFsmLeaveWorking() = 0;
    virtual void onFsmEnterStopWork() = 0;
    virtual void onFsmLeaveStopWork() = 0;
    virtual void onFsmEnterStopworkconnecting() = 0;
    virtual void onFsmLeaveStopworkconnecting() = 0;
    virtual void onFsmEnterStopworkconnected() = 0;
    virtual void onFsmLeaveStopworkconnected() = 0;
    virtual void onFsmEnterStopworklogining() = 0;
    virtual void onFsmLeaveStopworklogining() = 0;
    virtual void onFsmEnterStopworklogined() = 0;
    virtual void onFsmLeaveStopworklogined() = 0;
    virtual void onFsmEnterRequestUserConfig() = 0;
    virtual void onFsmEnterReceiveUserConfig() = 0;
    virtual void onFsmEnterReceiveTradeDateChange() = 0;

protected:
    ~IFsmHandler() = default;
};

} // namespace quote
} // namespace control
} // namespace client2
