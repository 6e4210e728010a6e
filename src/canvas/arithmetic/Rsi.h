#pragma once

#include "canvas/arithmetic/ICalc.h"
#include "canvas/arithmetic/ValueWindow.h"

namespace canvas {
namespace arithmetic {

// The N-bar sum of up-moves over the N-bar sum of absolute moves, × 100; 0
// while nothing has moved. The first bar has no previous close: its move is
// 0 however often it is replaced.
class Rsi : public ICalc
{
public:
    Rsi();
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

protected:
    void withdraw() override;

private:
    // The two sums' windows, kept here rather than in two Sum members: they
    // always hold the same bars.
    ValueWindow m_up;
    ValueWindow m_moves;
    double m_lastClose = 0; // the newest bar's close
    double m_prevClose = 0; // the close of the bar before it
};

} // namespace arithmetic
} // namespace canvas
