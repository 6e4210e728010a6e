#pragma once

#include "canvas/arithmetic/ICalc.h"

namespace canvas {
namespace arithmetic {

// cur = a × prev + b × x, prev being the value the previous bar ended with;
// the first bar's value is its input.
class Em_Base : public ICalc
{
public:
    void reset() override;
    double step(int key, double x) override;

    void setWeights(double a, double b);
    double weightA() const { return m_a; }
    double weightB() const { return m_b; }

protected:
    void withdraw() override;

private:
    double m_a = 0;
    double m_b = 1;
    double m_prev = 0;
    double m_cur = 0;
};

// The weight of 0 for the exponential family: practically no decay.
double exponentialN(double n);

} // namespace arithmetic
} // namespace canvas
