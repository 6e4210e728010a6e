#pragma once

#include "canvas/arithmetic/ICalc.h"

namespace canvas {
namespace arithmetic {

// The source column unchanged (missing when it is not valid).
class Intact : public ICalc
{
public:
    void reset() override;
    double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                int column) override;
    double step(int key, double x) override;

protected:
    void withdraw() override;
};

} // namespace arithmetic
} // namespace canvas
