#pragma once

#include "canvas/arithmetic/ICalc.h"
#include "canvas/arithmetic/ValueWindow.h"

namespace canvas {
namespace arithmetic {

// The sum of the last N values (of the whole series for N below 1).
class Sum : public ICalc
{
public:
    Sum();
    explicit Sum(int n);
    void setParams(const std::vector<double> &params, int first) override;
    void reset() override;
    double step(int key, double x) override;

    void setN(int n);
    const ValueWindow &window() const { return m_window; }

protected:
    void withdraw() override;
    // The highest (or lowest) value of the window, kept as values come and
    // scanned again only when the extreme may have left.
    double stepExtreme(int key, double x, bool highest);

    ValueWindow m_window;

private:
    void rescan(bool highest);

    double m_extreme = 0;
    bool m_tracksExtreme = false;
    bool m_highest = true;
};

} // namespace arithmetic
} // namespace canvas
