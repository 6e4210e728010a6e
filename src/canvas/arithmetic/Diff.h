#pragma once

#include "canvas/arithmetic/ICalc.h"

namespace canvas {
namespace arithmetic {

// x minus the value the previous bar ended with (0 before the first bar).
class Diff : public ICalc
{
public:
    void reset() override;
    double step(int key, double x) override;

protected:
    void withdraw() override;

private:
    double m_prev = 0;
    double m_latest = 0;
};

} // namespace arithmetic
} // namespace canvas
