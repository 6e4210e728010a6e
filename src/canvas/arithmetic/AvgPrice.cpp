/*
 * Turns each bar's price, volume and amount into one average price and feeds it to the moving
 * average of Ma.
 */
#include "canvas/arithmetic/AvgPrice.h"

namespace canvas {
namespace arithmetic {

double AvgPrice::calc(int key, const std::vector<double> &inputs, const std::vector<double> &, int column)
{
    double value = kMissing;
    if (column >= 0 && static_cast<std::size_t>(column) + 2 < inputs.size()) {
        const std::size_t c = static_cast<std::size_t>(column);
        const double volume = inputs[c + 1];
        // Amount 1000 over volume 200 gives 5; an invalid volume leaves the value missing.
        if (isValidValue(volume))
            value
                = volume > 0 ? (isValidValue(inputs[c + 2]) ? inputs[c + 2] / volume : kMissing) : inputs[c];
    }
    return Ma::step(key, value);
}

} // namespace arithmetic
} // namespace canvas
