#pragma once

#include "canvas/arithmetic/Ems.h"

namespace canvas {
namespace arithmetic {

// The N-bar exponential sum over the 250-bar one where that is larger, else 1.
class Cyf : public ICalc
{
public:
    Cyf();
    // N may be missing: then 1, the value itself.
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

protected:
    void withdraw() override;

private:
    Ems m_long;
    Ems m_short;
};

} // namespace arithmetic
} // namespace canvas
