/*
 * Passes one input column through, turning an invalid value or a column outside the inputs into
 * kMissing. calc picks the value and step checks it and records the key.
 */
#include "canvas/arithmetic/Intact.h"

namespace canvas {
namespace arithmetic {

void Intact::reset()
{
    resetKeys();
}

double Intact::calc(int key, const std::vector<double> &inputs, const std::vector<double> &, int column)
{
    if (column < 0 || static_cast<std::size_t>(column) >= inputs.size())
        return kMissing;
    return step(key, inputs[static_cast<std::size_t>(column)]);
}

double Intact::step(int key, double x)
{
    m_lastKey = key;
    return isValidValue(x) ? x : kMissing;
}

void Intact::withdraw() { }

} // namespace arithmetic
} // namespace canvas
