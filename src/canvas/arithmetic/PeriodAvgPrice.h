#pragma once

#include "canvas/arithmetic/Diff.h"
#include "canvas/arithmetic/Intact.h"

namespace canvas {
namespace arithmetic {

// The amount traded since the end of the previous period over the volume
// traded since then (the price where no volume traded); the points of one
// period of P minutes are one bar. inputs[column] price, [column + 1]
// cumulative volume, [column + 2] cumulative amount.
class PeriodAvgPrice : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                int column) override;

protected:
    void withdraw() override;

private:
    Diff m_amount;
    Diff m_volume;
    Intact m_price;
    int m_seconds = 60;
};

} // namespace arithmetic
} // namespace canvas
