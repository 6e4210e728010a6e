#pragma once

#include <array>
#include <vector>

namespace canvas {
namespace components {

// Both sides of an order book as last received: prices and lots per level
// (level 0 the best price), the change of lots per level against the
// previous snapshot, and the reference price the prices are coloured by.
struct OrderBook
{
    // Levels a snapshot may carry per side.
    static constexpr int kMaxLevels = 10;

    // 0 bid prices, 1 bid lots, 2 ask prices, 3 ask lots.
    std::array<std::vector<double>, 4> series;
    // Bids then asks.
    std::array<std::array<int, kMaxLevels>, 2> changes {};
    double reference = 0;
    std::array<bool, 2> seen {};

    void clear() { *this = OrderBook(); }
};

} // namespace components
} // namespace canvas
