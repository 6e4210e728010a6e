#pragma once

#include "canvas/arithmetic/ICalc.h"
#include "canvas/arithmetic/ValueWindow.h"

namespace canvas {
namespace arithmetic {

// Moving average over the last N values; the mean of the values held while
// the window fills, and of the whole series for N below 1.
class Ma : public ICalc
{
public:
    Ma();
    explicit Ma(int n);
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

    void setN(int n);

protected:
    void withdraw() override;

private:
    ValueWindow m_window;
};

} // namespace arithmetic
} // namespace canvas
