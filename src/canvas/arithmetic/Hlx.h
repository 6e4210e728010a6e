#pragma once

#include "canvas/arithmetic/Diff.h"
#include "canvas/arithmetic/Ems.h"

namespace canvas {
namespace arithmetic {

// The 3-bar exponential sum of the bar-to-bar differences: y = 0.5 × y' + d.
class Hlx : public Diff
{
public:
    Hlx();
    void reset() override;
    double step(int key, double x) override;

protected:
    void withdraw() override;

private:
    Ems m_sum;
};

} // namespace arithmetic
} // namespace canvas
