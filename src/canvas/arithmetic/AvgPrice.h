#pragma once

#include "canvas/arithmetic/Ma.h"

namespace canvas {
namespace arithmetic {

// Moving average of amount / volume (of the price where no volume traded);
// inputs[column] price, [column + 1] volume, [column + 2] amount.
class AvgPrice : public Ma
{
public:
    double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                int column) override;
};

} // namespace arithmetic
} // namespace canvas
