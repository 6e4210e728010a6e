/*
 * Subtracts the second computed output from the first. The key is recorded even when the result is
 * missing, and there is no window to withdraw from.
 */
#include "canvas/arithmetic/Subtraction.h"

namespace canvas {
namespace arithmetic {

void Subtraction::reset()
{
    resetKeys();
}

double Subtraction::calc(int key, const std::vector<double> &, const std::vector<double> &outputs, int)
{
    // Two valid values can still differ by more than the valid range.
    const bool valid = outputs.size() >= 2 && isValidValue(outputs[0]) && isValidValue(outputs[1])
        && isValidValue(outputs[0] - outputs[1]);
    m_lastKey = key;
    return valid ? outputs[0] - outputs[1] : kMissing;
}

void Subtraction::withdraw() { }

} // namespace arithmetic
} // namespace canvas
