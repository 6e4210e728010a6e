#include "canvas/arithmetic/Hlx.h"

namespace canvas {
namespace arithmetic {

Hlx::Hlx()
    : m_sum(3)
{
}

void Hlx::reset()
{
    Diff::reset();
    m_sum.reset();
}

double Hlx::step(int key, double x)
{
    // The sum stays within four times the input.
    const double d = Diff::step(key, isValidValue(x * 4) ? x : kMissing);
    if (d == kMissing)
        return kMissing;
    return m_sum.step(key, d);
}

void Hlx::withdraw()
{
    Diff::withdraw();
    m_sum.withdrawNewest();
}

} // namespace arithmetic
} // namespace canvas
