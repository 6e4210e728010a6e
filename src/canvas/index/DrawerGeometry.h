#pragma once

#include <utility>
#include <vector>

#include <QRect>

// The arithmetic of the chart drawers over plain values: value and bar
// index to pixel and back, the logarithmic scale, the minimum span, the
// body width of bars and the rows that get axis texts. Every pixel result
// is finite and within kPixelReach of the plot, whatever the value.
namespace canvas {
namespace index {

constexpr double kPixelReach = 1e6;

struct ValueScale
{
    double min = 0;
    double max = 0;
    double pivot = 0; // 0: none
    bool logarithmic = false;
};

double valueToPixel(const ValueScale &scale, double value, const QRect &plot);
double pixelToValue(const ValueScale &scale, double y, const QRect &plot);

// The centre of bar index in the window first..last, and back.
double indexToPixel(double index, int first, int last, const QRect &plot);
double pixelToIndex(double x, int first, int last, const QRect &plot);

// A range narrower than the rule for its midpoint, widened about it.
std::pair<double, double> minSpanRange(double min, double max);
// The width of a candle body for a bar spacing, leaving a gap of at least
// two pixels.
double bodyWidth(double spacing);
// The tick rows that get a text: ascending, each at least a text height
// plus one below the previous one kept.
std::vector<int> labelRows(std::vector<int> ticks, int fontHeight);
// The label rows with the top of each row's text: centred on its row (2
// pixels low), kept inside the plot's rows top..bottom. The edges push
// labels inward: one that would then lie over the label before it goes.
std::vector<std::pair<int, int>> labelTops(const std::vector<int> &rows, int fontHeight, int top, int bottom);

} // namespace index
} // namespace canvas
