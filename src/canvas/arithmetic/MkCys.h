#pragma once

#include "canvas/arithmetic/MkCyc.h"

namespace canvas {
namespace arithmetic {

// Lines: the close's bias from the turnover-weighted cost, and the cost.
class MkCys : public ICalc
{
public:
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    std::vector<double> results(int key, const std::vector<double> &inputs) override;
    int lineCount() const override;

protected:
    void withdraw() override;

private:
    MkCyc m_cost;
};

} // namespace arithmetic
} // namespace canvas
