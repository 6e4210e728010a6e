/*
 * Feeds each bar to a deviation calculator and builds the three lines from its mean and result.
 * This class and m_deviation each keep their own keys, so they must be reset, advanced and
 * withdrawn together.
 */
#include "canvas/arithmetic/Boll.h"

namespace canvas {
namespace arithmetic {

void Boll::setParams(const std::vector<double> &params, int first)
{
    if (hasParam(params, first, 0)) {
        m_n = countParam(params[static_cast<std::size_t>(first)], 0);
        m_deviation.setN(m_n);
    }
    if (hasParam(params, first, 1))
        m_k = params[static_cast<std::size_t>(first) + 1];
}

void Boll::reset()
{
    resetKeys();
    m_deviation.reset();
}

std::vector<double> Boll::results(int key, const std::vector<double> &inputs)
{
    const bool valid = !inputs.empty() && Std::accepts(inputs[0]);
    if (enter(key, valid) == Bar::Missing)
        return std::vector<double>(3, kMissing);
    // The step comes before mean(), so that the mean includes this bar; for a repeated key
    // m_deviation does the replacing itself.
    const double band = m_k * m_deviation.step(key, inputs[0]);
    const double mid = m_deviation.mean();
    std::vector<double> lines {mid, mid + band, mid - band};
    for (double &line : lines)
        if (!isValidValue(line))
            line = kMissing;
    return lines;
}

int Boll::lineCount() const
{
    return 3;
}

void Boll::withdraw()
{
    m_deviation.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
