#pragma once

#include "canvas/arithmetic/Ema.h"

namespace canvas {
namespace arithmetic {

// Lines 2 × (DIF - DEA), DIF, DEA, short EMA, long EMA, with DIF = short -
// long and DEA its signal EMA. The points of one period are one bar.
class Macd : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    std::vector<double> results(int key, const std::vector<double> &inputs) override;
    int lineCount() const override;

protected:
    void withdraw() override;

private:
    Ema m_short;
    Ema m_long;
    Ema m_signal;
};

} // namespace arithmetic
} // namespace canvas
