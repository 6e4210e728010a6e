#pragma once

#include "canvas/arithmetic/Em_Base.h"

namespace canvas {
namespace arithmetic {

// An exponentially decaying sum: a = 1 - 2/(N + 1), b = 1.
class Ems : public Em_Base
{
public:
    Ems();
    explicit Ems(double n);
    void setParams(const std::vector<double> &params, int first) override;
    void setN(double n);
};

} // namespace arithmetic
} // namespace canvas
