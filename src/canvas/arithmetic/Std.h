#pragma once

#include "canvas/arithmetic/Ma.h"

namespace canvas {
namespace arithmetic {

// Population standard deviation of the last N values: the root of
// mean(x²) - mean(x)², never of a negative rounding rest.
class Std : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

    void setN(int n);
    // Whether x and its square stay valid.
    static bool accepts(double x);

protected:
    void withdraw() override;

private:
    Ma m_mean;
    Ma m_meanOfSquares;
};

} // namespace arithmetic
} // namespace canvas
