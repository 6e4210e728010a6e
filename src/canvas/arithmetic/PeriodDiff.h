#pragma once

#include "canvas/arithmetic/ICalc.h"
#include "canvas/arithmetic/ValueWindow.h"

namespace canvas {
namespace arithmetic {

// x(t) - x(t - N + 1) once N values are held, x(t) before; 0 for N = 1.
class PeriodDiff : public ICalc
{
public:
    PeriodDiff();
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

protected:
    void withdraw() override;

private:
    ValueWindow m_window;
};

} // namespace arithmetic
} // namespace canvas
