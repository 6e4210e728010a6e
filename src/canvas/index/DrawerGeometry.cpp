/*
 * Converts values and bar indexes to pixels and back, and picks sizes and rows for drawing. The
 * functions keep no state: all they use comes in through their arguments. Both value mappings
 * first ask logKind for the formula, so a value and its pixel go through the same branch, and
 * pixel results pass through reach. For axis texts, labelRows thins the tick rows and labelTops
 * then places its ascending output.
 */
#include "canvas/index/DrawerGeometry.h"

#include <algorithm>
#include <cmath>

namespace canvas {
namespace index {

namespace {

double reach(double pixel, const QRect &plot)
{
    // Comparisons with NaN are false, so std::max and std::min would hand it through the clamp
    // below.
    if (std::isnan(pixel))
        return plot.bottom();
    return std::min(std::max(pixel, plot.top() - kPixelReach), plot.bottom() + kPixelReach);
}

// Which logarithmic mapping the scale allows: both need positive bounds in
// order and rows to spread them over; anything else maps linearly.
enum class LogKind { None, Whole, Halves };

LogKind logKind(const ValueScale &s, const QRect &plot)
{
    // The negated test also sends a NaN bound to the linear mapping.
    if (!s.logarithmic || !(s.min > 0 && s.min < s.max) || !std::isfinite(s.max))
        return LogKind::None;
    const int cy = plot.center().y();
    // Each half divides by its own height on the way back, so the pivot must lie strictly inside
    // the range and both halves need rows.
    if (s.pivot > s.min && s.pivot < s.max && cy - plot.top() > 0 && plot.bottom() - cy > 0)
        return LogKind::Halves;
    return plot.bottom() - plot.top() > 0 ? LogKind::Whole : LogKind::None;
}

// Pixel of v on rows base (for lo) up to base - height (for hi).
double logPixel(double v, double lo, double hi, double base, double height)
{
    // With lo 10, hi 1000, base 200 and height 100, the value 100 is halfway in logarithms and
    // lands on 150.
    return base - (std::log(v) - std::log(lo)) * height / (std::log(hi) - std::log(lo));
}

double logValue(double y, double lo, double hi, double base, double height)
{
    // Inverse of logPixel: row 150 in that example gives 10 * 100^0.5 = 100.
    return lo * std::pow(hi / lo, (base - y) / height);
}

} // namespace

double valueToPixel(const ValueScale &s, double value, const QRect &plot)
{
    const LogKind kind = logKind(s, plot);
    if (kind != LogKind::None) {
        // Zero, negative and NaN values have no usable logarithm and go to the bottom row.
        if (!(value > 0))
            return plot.bottom();
        const int cy = plot.center().y();
        if (kind == LogKind::Whole)
            return reach(logPixel(value, s.min, s.max, plot.bottom(), plot.bottom() - plot.top()), plot);
        if (value > s.pivot)
            return reach(logPixel(value, s.pivot, s.max, cy, cy - plot.top()), plot);
        return reach(logPixel(value, s.min, s.pivot, plot.bottom(), plot.bottom() - cy), plot);
    }
    // A range this narrow would make the divisor below vanish.
    if (!(s.min + 1e-6 < s.max))
        return plot.top();
    const double h = plot.height() - 1;
    return reach(plot.top() + h * (s.max - value) / (s.max - s.min), plot);
}

double pixelToValue(const ValueScale &s, double y, const QRect &plot)
{
    const LogKind kind = logKind(s, plot);
    if (kind == LogKind::Whole)
        return logValue(y, s.min, s.max, plot.bottom(), plot.bottom() - plot.top());
    if (kind == LogKind::Halves) {
        const int cy = plot.center().y();
        if (y < cy)
            return logValue(y, s.pivot, s.max, cy, cy - plot.top());
        return logValue(y, s.min, s.pivot, plot.bottom(), plot.bottom() - cy);
    }
    // A plot of one row has no second row to measure a step from.
    const double h = plot.height() - 1;
    if (h <= 0)
        return s.min;
    const double value = s.max - (y - plot.top()) * (s.max - s.min) / h;
    return std::isfinite(value) ? value : s.min;
}

double indexToPixel(double index, int first, int last, const QRect &plot)
{
    if (last <= first)
        return plot.left();
    const double count = static_cast<double>(last) - first + 1;
    const double w = plot.width() - 1;
    // The half centres a bar in its slot: for bars 0..3 on a plot at 0 with width 101, bar 0 lies
    // at 100 * 0.5 / 4 = 12.5.
    return reach(plot.left() + w * (index - first + 0.5) / count, plot);
}

double pixelToIndex(double x, int first, int last, const QRect &plot)
{
    // 0.49 and not 0.5, so that rounding still gives the first bar; the right edge does the same
    // for the last.
    if (x <= plot.left() || plot.width() < 1)
        return first - 0.49;
    if (x >= plot.right())
        return last + 0.49;
    const double count = static_cast<double>(last) - first + 1;
    const double w = plot.width() - 1;
    return first - 0.5 + (x - plot.left()) * count / w;
}

std::pair<double, double> minSpanRange(double min, double max)
{
    const double mid = (min + max) / 2;
    const double span = std::fabs(max - min);
    // Above 500 the least span is a fixed 8, otherwise 2% of the midpoint: 100..101 becomes
    // 99.495..101.505.
    if (mid > 500) {
        if (span < 8)
            return {mid - 4, mid + 4};
    } else if (span < mid * 0.02) {
        return {mid - mid * 0.01, mid + mid * 0.01};
    }
    return {min, max};
}

double bodyWidth(double spacing)
{
    // Halving as an integer makes the width even: spacing 10 gives 7, then 6. Spacing 3 gives 2,
    // which leaves a gap of 1, so the branch below returns 1.
    double w = 2 * static_cast<double>(static_cast<long>(std::trunc(spacing * 0.618 + 1)) / 2);
    if (spacing - w < 2) {
        w = std::trunc(std::fabs(spacing - 2));
        if (w > spacing)
            w = 0;
    }
    return w;
}

std::vector<int> labelRows(std::vector<int> ticks, int fontHeight)
{
    std::sort(ticks.begin(), ticks.end());
    std::vector<int> rows;
    int previous = -99999;
    for (int row : ticks) {
        if (row - previous < fontHeight + 1)
            continue;
        rows.push_back(row);
        previous = row;
    }
    return rows;
}

std::vector<std::pair<int, int>> labelTops(const std::vector<int> &rows, int fontHeight, int top, int bottom)
{
    std::vector<std::pair<int, int>> placed;
    for (int row : rows) {
        // The top edge wins over the bottom one when the plot is lower than a text.
        const int at = std::max(top, std::min(static_cast<int>(row - fontHeight / 2.0 + 2), bottom - fontHeight + 1));
        if (!placed.empty() && at < placed.back().second + fontHeight)
            continue;
        placed.emplace_back(row, at);
    }
    return placed;
}

} // namespace index
} // namespace canvas
