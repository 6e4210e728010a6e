#pragma once

#include "control/stockcommander/StockTypes.h"

namespace client2 {
namespace control {
namespace stockcommander {

// The hooks of the trading commander's state machine: connect, negotiate,
// send the terminal information, log in and out, each with its outcome.
class IStockHandler
{
public:
    virtual ~IStockHandler() = default;

    virtual void onFsmEnterInit() = 0;
    virtual void onFsmLeaveInit() = 0;
    virtual void onFsmAbnormal(StockStates state) = 0;
    virtual void onFsmEnterConnect() = 0;
    virtual void onFsmEnterConnectOkay() = 0;
    virtual void onFsmEnterConnectFailed() = 0;
    virtual void onFsmEnterNegotiate() = 0;
    virtual void onFsmEnterNegotiateOkay() = 0;
    virtual void onFsmEnterNegotiateFailed() = 0;
    virtual void onFsmEnterUserinfo() = 0;
    virtual void onFsmEnterUserinfoOkay() = 0;
    virtual void onFsmEnterUserinfoFailed() = 0;
    virtual void onFsmEnterLogin() = 0;
    virtual void onFsmEnterLoginOkay() = 0;
    virtual void onFsmEnterLoginFailed() = 0;
    virtual void onFsmEnterLogout() = 0;
    virtual void onFsmEnterLogoutOkay() = 0;
    virtual void onFsmEnterLogoutFailed() = 0;
    virtual void onFsmEnterWorking() = 0;
    virtual void onFsmLeaveWorking() = 0;
    // An event the current state does not accept.
    virtual void onFsmUnception(StockStates state, StockEvent event) = 0;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
