#pragma once

#include "net/KxNetTiming.h"

namespace client2 {
namespace control {
namespace quote {

// The quote commander's retry counts and intervals. The defaults are the
// production values; tests shorten them. Taken before asyncInit.
struct QuoteCommanderTiming
{
    // Reconnect attempts after a lost or refused connection; the budget is
    // full again whenever the commander reaches WORKING or a new login
    // starts.
    int reconnectBudget = 5;
    // The first attempt after a loss goes out at once; each further one
    // waits, starting with this delay and doubling up to the maximum.
    int reconnectDelayMs = 1000;
    int reconnectDelayMaxMs = 30000;
    // Longest wait for the answers of one loading step (market status, user
    // configuration, trade days, stock lists, sector lists, previous close).
    int loadStepTimeoutMs = 60000;
    // Between the logout message and the drop of the connection, which
    // discards whatever has not left the socket yet.
    int logoutFlushMs = 100;
    // Longest wait of a login taken while the socket of the session before
    // is still open for that socket's close.
    int socketCloseWaitMs = 10000;
    // Period of the quote statistics report.
    int statisticsIntervalMs = 5000;
    // The quote client's connection and traffic intervals.
    net::KxNetTiming net;
};

} // namespace quote
} // namespace control
} // namespace client2
