#pragma once

#include "canvas/arithmetic/Ems.h"

namespace canvas {
namespace arithmetic {

// x over its 250-bar exponential sum where that is larger, else 1.
class Taf : public ICalc
{
public:
    Taf();
    void reset() override;
    double step(int key, double x) override;

protected:
    void withdraw() override;

private:
    Ems m_sum;
};

} // namespace arithmetic
} // namespace canvas
