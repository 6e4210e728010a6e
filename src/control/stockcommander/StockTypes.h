#pragma once

#include <cstdint>

#include <QMetaType>

namespace client2 {
namespace control {
namespace stockcommander {

// Connection states of the trading commander; requests other than the login
// pass only in STOCK_WORKING.
enum StockStates : std::int32_t {
    STOCK_INIT = 1,
    STOCK_CONNECTING = 2,
    STOCK_CONNECTED = 3,
    STOCK_CONNECT_FAILED = 4,
    STOCK_NEGOTIATING = 5,
    STOCK_NEGOTIATED = 6,
    STOCK_NEGOTIATE_FAILED = 7,
    STOCK_SENDING_USERINFO = 8,
    STOCK_USERINFO_SENT = 9,
    STOCK_FAILED = 10,
    STOCK_LOGINING = 11,
    STOCK_WORKING = 12,
    STOCK_LOGIN_FAILED = 13,
    STOCK_LOGOUTING = 14,
    STOCK_LOGOUTED = 15,
    STOCK_LOGOUT_FAILED = 16
};

// Events of the trading commander's state machine.
enum StockEvent : std::int32_t {
    STOCK_EV_INIT = 0,
    STOCK_EV_CONNECT = 1,
    STOCK_EV_CONNECT_OKAY = 2,
    STOCK_EV_FAILED = 3,
    STOCK_EV_NEGOTIATE = 4,
    STOCK_EV_NEGOTIATE_OKAY = 5,
    STOCK_EV_NEGOTIATE_FAILED = 6,
    STOCK_EV_USERINFO = 7,
    STOCK_EV_USERINFO_OKAY = 8,
    STOCK_EV_USERINFO_FAILED = 9,
    STOCK_EV_LOGIN = 10,
    STOCK_EV_LOGIN_OKAY = 11,
    STOCK_EV_LOGIN_FAILED = 12,
    STOCK_EV_LOGOUT = 13,
    STOCK_EV_LOGOUT_OKAY = 14,
    STOCK_EV_LOGOUT_FAILED = 15
};

// Why a request was refused (signalException).
enum StockError : std::int32_t {
    STOCK_ERROR_NOT_WORKING = 0,
    STOCK_ERROR_NO_EXCHANGE_TYPE = 1,
    STOCK_ERROR_EMPTY_CODE = 2,
    // The commander has no account store or no state-machine handler yet.
    STOCK_ERROR_NOT_READY = 3
};

} // namespace stockcommander
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(client2::control::stockcommander::StockError)
