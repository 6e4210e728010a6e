#pragma once

#include "canvas/arithmetic/Sum.h"

namespace canvas {
namespace arithmetic {

// The highest of the last N values (of the whole series for N below 1).
class Hhv : public Sum
{
public:
    using Sum::Sum;
    double step(int key, double x) override;
};

} // namespace arithmetic
} // namespace canvas
