#pragma once

#include "canvas/arithmetic/Em_Base.h"

namespace canvas {
namespace arithmetic {

// Exponential moving average: a = (N - 1)/(N + 1), b = 2/(N + 1).
class Ema : public Em_Base
{
public:
    Ema();
    void setParams(const std::vector<double> &params, int first) override;
    void setN(double n);
};

} // namespace arithmetic
} // namespace canvas
