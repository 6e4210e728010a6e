#pragma once

#include "canvas/arithmetic/ICalc.h"

namespace canvas {
namespace arithmetic {

// outputs[0] - outputs[1]: the first two values the chain computed for the
// same point.
class Subtraction : public ICalc
{
public:
    void reset() override;
    double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                int column) override;

protected:
    void withdraw() override;
};

} // namespace arithmetic
} // namespace canvas
