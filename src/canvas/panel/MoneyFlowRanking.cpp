/*
 * Turns two sets of sector figures into the ranking behind the money-flow lists and pies.
 * moneyFlowFigures takes the differences; rankMoneyFlow splits their positions by sign, sorts each
 * half, then fills rows and slices from the sorted positions. Results refer to sectors just by
 * position, so they must be read against the same vector order.
 */
#include "canvas/panel/MoneyFlowRanking.h"

#include <algorithm>
#include <cmath>

namespace canvas {
namespace panel {

std::vector<double> moneyFlowFigures(const std::vector<double> &earlier, const std::vector<double> &later)
{
    std::vector<double> figures;
    // Figures are paired by position, so unequal lengths give an empty result, which rankMoneyFlow
    // turns into empty lists and a largestGain of -1.
    if (earlier.empty() || earlier.size() != later.size())
        return figures;
    figures.reserve(earlier.size());
    for (std::size_t i = 0; i < earlier.size(); ++i)
        figures.push_back(later[i] - earlier[i]);
    return figures;
}

MoneyFlowRanking rankMoneyFlow(const std::vector<double> &figures)
{
    MoneyFlowRanking ranking;
    std::vector<int> inflow;
    std::vector<int> outflow;
    for (int p = 0; p < int(figures.size()); ++p) {
        if (figures[std::size_t(p)] >= 0)
            inflow.push_back(p);
        else
            outflow.push_back(p);
        // Zero is listed with the inflows but added to the outflow sum, where it changes nothing.
        // Figures 2, 0, -3, 2 give inflow positions 0, 3, 1, outflow position 2, sums 4 and -3 and
        // total 7.
        if (figures[std::size_t(p)] > 0)
            ranking.inflowSum += figures[std::size_t(p)];
        else
            ranking.outflowSum += figures[std::size_t(p)];
    }
    // Stable: ties stay in position order.
    std::stable_sort(inflow.begin(), inflow.end(),
                     [&](int a, int b) { return figures[std::size_t(a)] > figures[std::size_t(b)]; });
    std::stable_sort(outflow.begin(), outflow.end(),
                     [&](int a, int b) { return figures[std::size_t(a)] < figures[std::size_t(b)]; });
    ranking.total = std::fabs(ranking.inflowSum) + std::fabs(ranking.outflowSum);

    // Reads ranking.total, so it may run only after both sums are complete.
    auto fill = [&](const std::vector<int> &order, std::vector<MoneyFlowRow> &rows,
                    std::vector<std::pair<int, double>> &slices) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            const double figure = figures[std::size_t(order[i])];
            rows.push_back({order[i], int(i) + 1, figure});
            if (ranking.total > 0)
                slices.emplace_back(order[i], figure);
        }
    };
    fill(inflow, ranking.inflow, ranking.inflowSlices);
    fill(outflow, ranking.outflow, ranking.outflowSlices);
    // The first of equal largest figures, as the inflow list shows them.
    for (int p = 0; p < int(figures.size()); ++p) {
        if (ranking.largestGain < 0 || figures[std::size_t(p)] > figures[std::size_t(ranking.largestGain)])
            ranking.largestGain = p;
    }
    return ranking;
}

} // namespace panel
} // namespace canvas
