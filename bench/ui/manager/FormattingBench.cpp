#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <QString>

#include "support/PairedTiming.h"
#include "ui/manager/Formatting.h"

namespace {

// One repaint of a 5,000-row, 20-column grid: prices, volumes, amounts and
// percentages of every magnitude the grid shows.
std::vector<double> gridValues()
{
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(0, 13);
    std::vector<double> values(5000 * 20);
    for (double &v : values)
        v = mantissa(generator) * std::pow(10.0, exponent(generator));
    return values;
}

void runAgainstSnprintf(benchmark::State &state, utils::ValueFormatter formatter)
{
    const std::vector<double> values = gridValues();
    QString out;
    char buffer[64];
    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            for (const double &v : values) {
                formatter(v, out, 2);
                benchmark::DoNotOptimize(out.constData());
            }
        },
        [&] {
            // The raw C call that the formatters build on, into a QString as
            // the grid needs it.
            for (const double v : values) {
                std::snprintf(buffer, sizeof buffer, "%.2f", v);
                out = QString::fromLatin1(buffer);
                benchmark::DoNotOptimize(out.constData());
            }
        });
    timing.reportCalls(static_cast<double>(values.size()));
}

void BM_FormatWithUnit(benchmark::State &state)
{
    runAgainstSnprintf(state, &utils::formatWithUnit);
}

void BM_FormatWithUnitAuto(benchmark::State &state)
{
    runAgainstSnprintf(state, &utils::formatWithUnitAuto);
}

} // namespace

BENCHMARK(BM_FormatWithUnit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatWithUnitAuto)->UseManualTime()->Unit(benchmark::kMillisecond);
