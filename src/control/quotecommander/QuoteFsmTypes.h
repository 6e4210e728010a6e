#pragma once

#include <cstdint>

namespace client2 {
namespace control {
namespace quote {

// States of the quote commander's machine. The value is the index into the
// state name table; value 1 is reserved and has no enumerator.
enum States : int32_t {
    INIT = 0,
    CONNECTINGWAITLOGIN = 2,
    CONNECTEDWAITLOGIN = 3,
    LOGINNING = 4,
    LOGINED = 5,
    LOGOUTED = 6,
    ERRORSTATE = 7,
    REQUESTTRADEDATES = 8,
    RECEIVEDTRADEDATES = 9,
    REQUESTSTOCKLIST = 10,
    RECEIVEDSTOCKLIST = 11,
    REQUESTSECTORLIST = 12,
    RECEIVEDSECTORLIST = 13,
    REQUESTCURDATE = 14,
    RECEIVEDCURDATE = 15,
    WORKING = 16,
    REQUESTLASTCLOSE = 17,
    RECEIVEDLASTCLOSE = 18,
    STOPWORK = 19,
    STOPWORKCONNECTING = 20,
    STOPWORKCONNECTED = 21,
    STOPWORKLOGINING = 22,
    STOPWORKLOGINED = 23,
    REQUESTUSERCONFIG = 24,
    RECEIVEDUSERCONFIG = 25,
    RECEIVETRADECHANGE = 26
};

// Events fed to the machine; the value is the index into the event name table.
enum Event : int32_t {
    CONNECT = 0,
    LOGIN = 1,
    LOGOUT = 2,
    KICKOUT = 3,
    INITDATA = 4,
    CONNECTOKAY = 5,
    LOGINOKAY = 6,
    LOGOUTOKAY = 7,
    LOGINFAIL = 8,
    CONNECTFAIL = 9,
    NETWORKERROR = 10,
    TRADEDATESNEED = 11,
    STOCKLISTNEED = 12,
    SECTORLISTNEED = 13,
    TRADEDATESREADY = 14,
    STOCKLISTREADY = 15,
    SECTORLISTREADY = 16,
    CURDATENEED = 17,
    CURDATEREADY = 18,
    START = 19,
    LASTCLOSENEED = 20,
    LASTCLOSEREADY = 21,
    RECONNECT = 22,
    USERCONFIGNEED = 23,
    USERCONFIGREADY = 24,
    TRADEDATECHANGE = 25
};

constexpr int32_t kStateCount = 27;
constexpr int32_t kEventCount = 26;

} // namespace quote
} // namespace control
} // namespace client2
