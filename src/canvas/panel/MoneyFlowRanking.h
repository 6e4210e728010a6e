#pragma once

#include <utility>
#include <vector>

namespace canvas {
namespace panel {

// One row of a money-flow list: the child sector's position in its class,
// its rank in the list (1 for the first row) and its figure.
struct MoneyFlowRow
{
    int position = 0;
    int rank = 0;
    double figure = 0;
};

// The money-flow window's lists and pies for the figures of a class's
// sectors (each sector's gain between two bars). A gain of zero flows in.
struct MoneyFlowRanking
{
    // Largest gain first.
    std::vector<MoneyFlowRow> inflow;
    // Largest loss first.
    std::vector<MoneyFlowRow> outflow;
    // (position, figure) per row; none while the total is zero, as a pie of
    // nothing has no slices.
    std::vector<std::pair<int, double>> inflowSlices;
    std::vector<std::pair<int, double>> outflowSlices;
    double inflowSum = 0; // of the positive figures
    double outflowSum = 0; // of the others
    double total = 0; // |inflowSum| + |outflowSum|
    // The position with the largest figure; -1 without figures.
    int largestGain = -1;
};

// The figures c[i] = later[i] - earlier[i]; empty unless both have the same
// length and are not empty.
std::vector<double> moneyFlowFigures(const std::vector<double> &earlier, const std::vector<double> &later);

// Equal figures keep the order of their positions in both lists, so that
// rows do not swap on every recomputation.
MoneyFlowRanking rankMoneyFlow(const std::vector<double> &figures);

} // namespace panel
} // namespace canvas
