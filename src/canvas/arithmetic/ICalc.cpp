/*
 * Supplies the calculators' default behaviour, the undoing of a bar and the parameter checks. By
 * default calc picks one input column and passes it to step.
 */
#include "canvas/arithmetic/ICalc.h"

#include <climits>
#include <cmath>

namespace canvas {
namespace arithmetic {

ICalc::~ICalc() = default;

void ICalc::setParams(const std::vector<double> &, int) { }

double ICalc::calc(int key, const std::vector<double> &inputs, const std::vector<double> &, int column)
{
    if (column < 0 || static_cast<std::size_t>(column) >= inputs.size())
        return step(key, kMissing);
    return step(key, inputs[static_cast<std::size_t>(column)]);
}

double ICalc::step(int, double x)
{
    return x;
}

std::vector<double> ICalc::results(int, const std::vector<double> &)
{
    return {};
}

int ICalc::lineCount() const
{
    return 1;
}

void ICalc::setPeriod(int seconds)
{
    m_period = seconds == 86400 ? 1 : seconds;
}

void ICalc::withdrawNewest()
{
    if (m_bars == 0 || m_sealed)
        return;
    withdraw();
    --m_bars;
    m_lastKey = m_bars > 0 ? m_prevKey : -1;
    m_prevKey = -1;
    // Only one step can be undone: after keys 1 and 2, withdrawing 2 leaves 1 sealed until a new
    // bar enters.
    m_sealed = m_bars > 0;
}

void ICalc::resetKeys()
{
    m_lastKey = -1;
    m_prevKey = -1;
    m_bars = 0;
    m_sealed = false;
}

int countParam(double value, int replacement)
{
    // Written as a negation so that NaN fails too; the range must hold before the cast to int.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return replacement;
    const int n = static_cast<int>(std::trunc(value));
    return n < 1 ? replacement : n;
}

int windowParam(double value)
{
    return countParam(value, 0);
}

bool hasParam(const std::vector<double> &params, int first, int offset)
{
    return first >= 0 && static_cast<std::size_t>(first) + static_cast<std::size_t>(offset) < params.size();
}

} // namespace arithmetic
} // namespace canvas
