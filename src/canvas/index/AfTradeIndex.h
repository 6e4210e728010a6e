#pragma once

#include <cstddef>
#include <vector>

#include "canvas/index/AfIndex.h"

namespace canvas {
namespace index {

// A back-test on the adjusted day bars of the buy/sell signal line of
// another index: result point values [0] the cumulative log return of the
// price, [1] that of the strategy, both in units of ln 1.1.
class AfTradeIndex : public AfIndex
{
public:
    ~AfTradeIndex() override;

    void calculate(std::vector<IndexPoint> &results, IndexDataSet &set) override;
    void setTradeParam(const IndexWeakPtr &index) override { m_signalIndex = index; }
    IndexWeakPtr getTradeParam() const override { return m_signalIndex; }

    // The settings a back-test runs under.
    struct Settings
    {
        double fee = 0;
        int begin = 0;
        int end = 0;
        // 0 both sides, 1 long only, -1 short only.
        int open = 0;
    };
    // The global settings and the signal index's fee, which is clamped
    // into [0, 5000) in units of 1/10000 so that a side change never costs
    // everything.
    static Settings readSettings(const Index &signal);
    // The side of a signal: +1 long (0 or more), -1 short, 0 for a missing
    // signal, which holds no side.
    static int signOf(double value)
    {
        if (!(value > -1e160 && value < 1e160))
            return 0;
        return value >= 0 ? 1 : -1;
    }
    // The side of the last signal (column field) among the first end points
    // of series, passing over missing ones; 0 when none of them has a side.
    static int lastSide(const std::vector<IndexPoint> &series, std::size_t end, int field);
    // Adds one bar's return to p: the price move from previousClose to
    // close, and the strategy's gain on side dir less the fee when the
    // signal has just turned. A bar without two positive closes is carried
    // unchanged.
    static void addReturn(IndexPoint &p, double close, double previousClose, int dir, bool turned,
                          const Settings &settings);

private:
    // The results from the folded bars and the signal index's results.
    void backTest(IndexDataSet &set);

    IndexWeakPtr m_signalIndex;
};

} // namespace index
} // namespace canvas
