/*
 * Places each close within the range between the lowest low and the highest high, then smooths
 * that percentage into K and K into D. results enters the bar once and hands the same key to the
 * four members, which are also reset and withdrawn together so that they stay on the same bar.
 */
#include "canvas/arithmetic/Kdj.h"

#include <algorithm>

namespace canvas {
namespace arithmetic {

namespace {

double clampPercent(double v)
{
    return std::min(100.0, std::max(0.0, v));
}

} // namespace

void Kdj::setParams(const std::vector<double> &params, int first)
{
    m_lowest.setParams(params, first);
    m_highest.setParams(params, first);
    // The smoothing weight is fixed at 1, so a period of 3 gives the weights 2/3 and 1/3.
    if (hasParam(params, first, 1))
        m_k.setNM(params[static_cast<std::size_t>(first) + 1], 1);
    if (hasParam(params, first, 2))
        m_d.setNM(params[static_cast<std::size_t>(first) + 2], 1);
}

void Kdj::reset()
{
    resetKeys();
    m_lowest.reset();
    m_highest.reset();
    m_k.reset();
    m_d.reset();
}

std::vector<double> Kdj::results(int key, const std::vector<double> &inputs)
{
    const bool valid
        = inputs.size() >= 4 && isValidValue(inputs[1]) && isValidValue(inputs[2]) && isValidValue(inputs[3]);
    if (enter(key, valid) == Bar::Missing)
        return std::vector<double>(4, kMissing);
    const double ll = m_lowest.step(key, inputs[2]);
    const double hh = m_highest.step(key, inputs[1]);
    // High 12, low 10 and close 11.5 give 75; a flat range gives 0 instead of a division by zero.
    double rsv = hh - ll != 0 ? (inputs[3] - ll) / (hh - ll) * 100 : 0;
    // A close far outside a hair-thin range would leave the smoothing with
    // a value no later bar can bring back.
    if (!isValidValue(rsv * 4))
        rsv = 0;
    const double k = m_k.step(key, rsv);
    const double d = m_d.step(key, k);
    const double j = 3 * k - 2 * d;
    // K = 90 and D = 60 make J = 150, shown as 100. The last line is taken from the clamped K and
    // D.
    const double shownK = clampPercent(k);
    const double shownD = clampPercent(d);
    return {shownK, shownD, clampPercent(j), shownK - shownD};
}

int Kdj::lineCount() const
{
    return 4;
}

void Kdj::withdraw()
{
    m_lowest.withdrawNewest();
    m_highest.withdrawNewest();
    m_k.withdrawNewest();
    m_d.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
