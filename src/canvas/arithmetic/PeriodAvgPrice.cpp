/*
 * Gives the average price per period by dividing the amount traded in it by the volume traded in
 * it. Point keys are divided down to one bar key per period, and the three members step with that
 * key.
 */
#include "canvas/arithmetic/PeriodAvgPrice.h"

#include <algorithm>

namespace canvas {
namespace arithmetic {

void PeriodAvgPrice::setParams(const std::vector<double> &params, int first)
{
    // The cap keeps the product in a 32-bit int: 35791394 * 60 = 2147483640.
    if (hasParam(params, first, 0))
        m_seconds = std::min(countParam(params[static_cast<std::size_t>(first)], 1), 35791394) * 60;
}

void PeriodAvgPrice::reset()
{
    resetKeys();
    m_amount.reset();
    m_volume.reset();
    m_price.reset();
}

double PeriodAvgPrice::calc(int key, const std::vector<double> &inputs, const std::vector<double> &,
                            int column)
{
    // With a period of 5 minutes, the keys 34200 to 34499 all become bar 114.
    const int barKey = key / m_seconds;
    // The range check comes first, so a negative or too large column is not used as an index.
    const bool valid = column >= 0 && static_cast<std::size_t>(column) + 2 < inputs.size()
        && isValidValue(inputs[static_cast<std::size_t>(column)])
        && isValidValue(inputs[static_cast<std::size_t>(column) + 1])
        && isValidValue(inputs[static_cast<std::size_t>(column) + 2]);
    if (enter(barKey, valid) == Bar::Missing)
        return kMissing;
    const std::size_t c = static_cast<std::size_t>(column);
    const double amount = m_amount.step(barKey, inputs[c + 2]);
    const double volume = m_volume.step(barKey, inputs[c + 1]);
    const double price = m_price.step(barKey, inputs[c]);
    const double result = volume > 0 ? amount / volume : price;
    // A tiny volume can push the quotient out of the valid range.
    return isValidValue(result) ? result : kMissing;
}

void PeriodAvgPrice::withdraw()
{
    m_amount.withdrawNewest();
    m_volume.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
