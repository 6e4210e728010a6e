#pragma once

#include "canvas/arithmetic/Ema.h"

namespace canvas {
namespace arithmetic {

// Smoothing with weight M of N: a = (N - M)/N, b = M/N; unsmoothed unless
// 0 < M <= N.
class Sma : public Ema
{
public:
    Sma();
    // Keeps the state.
    void setParams(const std::vector<double> &params, int first) override;
    void setNM(double n, double m);
};

} // namespace arithmetic
} // namespace canvas
