#pragma once

#include "canvas/arithmetic/Cyc.h"

namespace canvas {
namespace arithmetic {

// Lines: the close's bias from the average cost (inputs[4] / cost - 1, 0
// while the cost is not positive), and the cost.
class Cys : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    std::vector<double> results(int key, const std::vector<double> &inputs) override;
    int lineCount() const override;

protected:
    void withdraw() override;

private:
    Cyc m_cost;
};

// The two lines of a cost and the close beside it.
std::vector<double> costBiasLines(double cost, const std::vector<double> &inputs);

} // namespace arithmetic
} // namespace canvas
