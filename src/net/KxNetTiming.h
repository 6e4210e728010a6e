#pragma once

namespace client2 {
namespace net {

// Intervals of the connections and clients, in milliseconds. The defaults are
// the production values; tests shorten them. A connection or client takes its
// timing before start, like its manager.
struct KxNetTiming
{
    int keepAliveIntervalMs = 3000; // period of the keep-alive tick
    int keepAliveTimeoutMs = 10000; // longest silence of the peer
    int releaseWaitMs = 1000; // graceful release of the socket at destruction
    int trafficReportMs = 30000; // period of the traffic report
    int speedTimeoutMs = 5000; // a speed probe without answer fails after this
};

} // namespace net
} // namespace client2
