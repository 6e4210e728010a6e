#pragma once

#include <vector>

#include "canvas/index/Index.h"

namespace canvas {
namespace index {

// A time-weighted MACD of the intraday price: each average decays by its
// weight to the power of the seconds between two bars, so gaps in trading
// weigh as the time that passed. Parameters short, long and signal in
// minutes. Result columns: 0 histogram, 1 DIF, 2 DEA, 3 short average,
// 4 long average.
class ComplexIndex : public Index
{
    Q_OBJECT

public:
    // Keys below this lie before the open; only the newest of them is kept.
    static constexpr int kOpenKey = 900;

    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
};

} // namespace index
} // namespace canvas
