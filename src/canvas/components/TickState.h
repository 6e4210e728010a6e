#pragma once

namespace canvas {
namespace components {

// The running state of a day's trade stream: the last trade, the direction
// of the price movement, and the arrow and colours of the trade just taken.
struct TickState
{
    int time = 0;
    double price = 0;
    double lots = 0;
    // 1 the price just turned up, -1 down, 0 no turn.
    int trendMark = 0;
    int volumeColor = -1;
    // 1 rising, -1 falling, 0 not yet known.
    int direction = 0;
    int priceColor = 0;
    // The price at the end of the previous second.
    double previousPrice = 0;
    double reference = 0;

    void reset() { *this = TickState(); }
    // Takes one trade (time in seconds, price, volume in shares). Within one
    // second every trade is compared with the last price of the second before.
    void update(int t, double p, double v);
};

} // namespace components
} // namespace canvas
