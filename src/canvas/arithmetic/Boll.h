#pragma once

#include "canvas/arithmetic/Std.h"

namespace canvas {
namespace arithmetic {

// Lines mid, mid + k × sd, mid - k × sd over the last N values, sd the
// population deviation; the mid line is the mean the deviation is taken
// from.
class Boll : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    std::vector<double> results(int key, const std::vector<double> &inputs) override;
    int lineCount() const override;

protected:
    void withdraw() override;

private:
    Std m_deviation;
    int m_n = 0;
    double m_k = 0;
};

} // namespace arithmetic
} // namespace canvas
