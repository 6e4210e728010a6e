/*
 * Extends a MACD series from the first source list, resuming at the last key already present; each
 * row keeps the averages that the next one starts from, so rows are computed in key order.
 */
#include "canvas/index/ComplexIndex.h"

#include <cmath>

#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

void ComplexIndex::calculate(std::vector<IndexPoint> &results, IndexDataSet &set)
{
    int lastTime = -1;
    int lastKey = -1;
    getLastKeyBefore(results, lastTime, lastKey);
    const std::vector<double> &params = m_desc.params;
    if (set.sourcePoints.empty() || params.size() < 3) {
        if (&results == &set.results)
            syncRange(set);
        return;
    }
    double weight[3];
    // The decay per second for a span of 60 * p seconds: p = 1 gives 59 / 61, about 0.967, which
    // over a gap of 60 seconds shrinks to about 0.135.
    for (int j = 0; j < 3; ++j)
        weight[j] = (60 * params[j] - 1) / (60 * params[j] + 1);

    for (const IndexPoint &m : set.sourcePoints[0]) {
        // An equal key passes: the newest bar is computed again from the row before it, so
        // repeated updates do not compound.
        if (m.key < lastKey)
            continue;
        const double x = m.at(0);
        if (!utils::isValidNumber(x))
            continue;
        lastKey = m.key;
        // Points at 880, 890 and 900 each drop the row before them, so the one at 900 starts the
        // averages afresh.
        if (!results.empty() && results.back().key < kOpenKey)
            results.clear();
        if (results.empty() || results.back().key != m.key) {
            results.emplace_back();
            results.back().values.assign(5, 0.0);
            results.back().time = m.time;
            results.back().key = m.key;
        }
        const std::size_t n = results.size();
        std::vector<double> &v = results.back().values;
        if (n < 2) {
            v[3] = x;
            v[4] = x;
            v[1] = 0;
            v[2] = 0;
        } else {
            const IndexPoint &q = results[n - 2];
            const double dt = results.back().key - q.key;
            const double a0 = std::pow(weight[0], dt);
            const double a1 = std::pow(weight[1], dt);
            const double a2 = std::pow(weight[2], dt);
            v[3] = a0 * q.values[3] + (1 - a0) * x;
            v[4] = a1 * q.values[4] + (1 - a1) * x;
            // Short minus long, as the day-bar MACD: a rising price gives a
            // positive DIF.
            v[1] = v[3] - v[4];
            v[2] = a2 * q.values[2] + (1 - a2) * v[1];
        }
        v[0] = 2 * (v[1] - v[2]);
    }
    // A separate results buffer leaves the range of the set alone.
    if (&results == &set.results)
        syncRange(set);
}

} // namespace index
} // namespace canvas
