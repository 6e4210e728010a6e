#pragma once

#include "canvas/arithmetic/Cyc.h"
#include "canvas/arithmetic/Ems.h"

namespace canvas {
namespace arithmetic {

// Average cost weighted by the turnover r = inputs[0] / inputs[5]: each bar
// has the weight w = 1 - 0.42^r, the cost moving by w over the N-bar
// exponential sum of the weights.
class MkCyc : public Cyc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                int column) override;

protected:
    void withdraw() override;

private:
    Ems m_weights;
};

} // namespace arithmetic
} // namespace canvas
