/*
 * Checks how signed figures are split into gains and losses, ranked and turned into pie slices,
 * and how such figures come from two readings. One table drives rankMoneyFlow, where a row is
 * known by its position in the input; rowsOf reduces the rows to position and rank so that they
 * compare as plain pairs. The last test takes moneyFlowFigures on its own.
 */
#include "canvas/panel/MoneyFlowRanking.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using canvas::panel::moneyFlowFigures;
using canvas::panel::MoneyFlowRanking;
using canvas::panel::MoneyFlowRow;
using canvas::panel::rankMoneyFlow;

using Rows = std::vector<std::pair<int, int>>; // (position, rank)
using Slices = std::vector<std::pair<int, double>>;

Rows rowsOf(const std::vector<MoneyFlowRow> &rows)
{
    Rows out;
    for (const MoneyFlowRow &row : rows)
        out.emplace_back(row.position, row.rank);
    return out;
}

TEST(MoneyFlowRankingTest, GainsFlowInLossesOutTiesKeepTheirOrder)
{
    struct Case
    {
        const char *name;
        std::vector<double> figures;
        Rows inflow;
        Rows outflow;
        Slices inflowSlices;
        Slices outflowSlices;
        double inflowSum;
        double outflowSum;
        int largest;
    };
    // Ranks start at 1 on both sides and losses run from the deepest up: in the mixed case -3 at
    // position 3 comes before -1 at position 1. Of equal largest figures the first position is
    // named, so "all losses" expects 1 and not 2; without figures it is -1.
    const Case cases[] = {
        {"mixed",
         {2, -1, 5, -3},
         {{2, 1}, {0, 2}},
         {{3, 1}, {1, 2}},
         {{2, 5}, {0, 2}},
         {{3, -3}, {1, -1}},
         7,
         -4,
         2},
        {"all at least 0", {1, 0, 3}, {{2, 1}, {0, 2}, {1, 3}}, {}, {{2, 3}, {0, 1}, {1, 0}}, {}, 4, 0, 2},
        {"an exact 0 flows in", {-2, 0}, {{1, 1}}, {{0, 1}}, {{1, 0}}, {{0, -2}}, 0, -2, 1},
        {"ties in position order",
         {1, -2, 1, -2, 1},
         {{0, 1}, {2, 2}, {4, 3}},
         {{1, 1}, {3, 2}},
         {{0, 1}, {2, 1}, {4, 1}},
         {{1, -2}, {3, -2}},
         3,
         -4,
         0},
        {"all losses", {-3, -1, -1}, {}, {{0, 1}, {1, 2}, {2, 3}}, {}, {{0, -3}, {1, -1}, {2, -1}}, 0, -5, 1},
        // Nothing moved: rows, but pies without slices.
        {"all zero", {0, 0, 0}, {{0, 1}, {1, 2}, {2, 3}}, {}, {}, {}, 0, 0, 0},
        {"no figures", {}, {}, {}, {}, {}, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MoneyFlowRanking ranking = rankMoneyFlow(c.figures);
        EXPECT_EQ(rowsOf(ranking.inflow), c.inflow);
        EXPECT_EQ(rowsOf(ranking.outflow), c.outflow);
        EXPECT_EQ(ranking.inflowSlices, c.inflowSlices);
        EXPECT_EQ(ranking.outflowSlices, c.outflowSlices);
        EXPECT_DOUBLE_EQ(ranking.inflowSum, c.inflowSum);
        EXPECT_DOUBLE_EQ(ranking.outflowSum, c.outflowSum);
        // The outflow sum is negative or 0, so subtracting it adds up the amounts on both sides: 7
        // - (-4) = 11 in the mixed case.
        EXPECT_DOUBLE_EQ(ranking.total, c.inflowSum - c.outflowSum);
        EXPECT_EQ(ranking.largestGain, c.largest);
        for (const MoneyFlowRow &row : ranking.inflow)
            EXPECT_EQ(row.figure, c.figures[std::size_t(row.position)]);
    }
}

TEST(MoneyFlowRankingTest, FiguresNeedTwoReadingsOfTheSameSectors)
{
    // Second reading less the first, place by place: 3 - 1 = 2 and 2 - 2.5 = -0.5.
    EXPECT_EQ(moneyFlowFigures({1, 2.5}, {3, 2}), (std::vector<double> {2, -0.5}));
    EXPECT_TRUE(moneyFlowFigures({1, 2}, {3}).empty());
    EXPECT_TRUE(moneyFlowFigures({}, {}).empty());
}

} // namespace
