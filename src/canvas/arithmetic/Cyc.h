#pragma once

#include "canvas/arithmetic/EmsPre.h"

namespace canvas {
namespace arithmetic {

// Average cost: each bar moves the cost towards the bar's typical price p
// (the mean of inputs[1..4]) by the share r of the weight quantity
// inputs[0] in its exponential sum.
class Cyc : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                int column) override;

protected:
    void withdraw() override;
    static double typicalPrice(const std::vector<double> &inputs);
    // The cost of a bar: (1 - share) × the cost the previous bar ended with
    // + share × p.
    double advance(Bar bar, double p, double share);
    static bool pricesValid(const std::vector<double> &inputs, std::size_t count);

    double m_prev = 0;
    double m_cur = 0;

private:
    EmsPre m_weights;
};

} // namespace arithmetic
} // namespace canvas
