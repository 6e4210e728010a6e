#pragma once

#include "canvas/arithmetic/Hhv.h"
#include "canvas/arithmetic/Llv.h"
#include "canvas/arithmetic/Sma.h"

namespace canvas {
namespace arithmetic {

// Lines K, D, J, K - D from high, low and close (inputs 1, 2, 3). K and D
// smooth with weight 1 of M1 and M2; J = 3K - 2D. The three are shown within
// 0..100 while the smoothing goes on with the values before clamping.
class Kdj : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    std::vector<double> results(int key, const std::vector<double> &inputs) override;
    int lineCount() const override;

protected:
    void withdraw() override;

private:
    Llv m_lowest;
    Hhv m_highest;
    Sma m_k;
    Sma m_d;
};

} // namespace arithmetic
} // namespace canvas
