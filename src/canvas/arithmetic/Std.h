#pragma once

#include "canvas/arithmetic/ICalc.h"
#include "canvas/arithmetic/ValueWindow.h"

namespace canvas {
namespace arithmetic {

// Population standard deviation of the last N values: the root of
// mean(x²) - mean(x)², never of a negative rounding rest.
class Std : public ICalc
{
public:
    Std();
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

    void setN(int n);
    // The mean of the values held after the last step.
    double mean() const { return m_lastMean; }
    // Whether x and its square stay valid.
    static bool accepts(double x);

protected:
    void withdraw() override;

private:
    // The windows of the two means: always the same bars.
    ValueWindow m_values;
    ValueWindow m_squares;
    double m_lastMean = 0;
};

} // namespace arithmetic
} // namespace canvas
