#include "canvas/index/RtVol.h"

#include <algorithm>
#include <cmath>

#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {

// +1 rising, -1 falling, 0 unchanged or not comparable.
double direction(double value, double reference)
{
    if (!utils::isValidNumber(value) || !utils::isValidNumber(reference)
        || std::fabs(value - reference) <= 1e-6)
        return 0;
    return value > reference ? 1 : -1;
}

} // namespace

void RtVol::calculate(std::vector<IndexPoint> &results, IndexDataSet &set)
{
    // A zoom step below 1 would divide by zero.
    const int width = std::max(1, m_viewRange ? m_viewRange->zoomStep : 1);
    set.setRequestDay(width);
    Index::calculate(set.merged, set);
    int lastTime = -1;
    int lastKey = -1;
    getLastKeyBefore(results, lastTime, lastKey);

    for (const IndexPoint &m : set.merged) {
        if (m.key < lastKey)
            continue;
        const double cumulative = m.at(0);
        if (!utils::isValidNumber(cumulative))
            continue;
        if (results.empty() || results.back().key / width != m.key / width) {
            results.emplace_back(4);
            IndexPoint &bar = results.back();
            bar.time = m.time;
            bar.key = m.key / width * width;
        }
        const std::size_t n = results.size();
        IndexPoint &bar = results.back();
        // The bucket's latest cumulative volume: the next bar subtracts it,
        // so volume traded late in a bucket is counted once.
        bar.values[2] = cumulative;
        bar.values[3] = m.at(1);
        if (n < 2) {
            bar.values[0] = cumulative;
            bar.values[1] = direction(bar.values[3], set.refValue);
        } else {
            const IndexPoint &before = results[n - 2];
            bar.values[0] = cumulative - before.values[2];
            bar.values[1] = direction(bar.values[3], before.values[3]);
        }
    }
    if (&results == &set.results)
        syncRange(set);
}

void RtVol::update()
{
    for (auto &entry : m_dataSets)
        calculate(entry.second->results, *entry.second);
}

} // namespace index
} // namespace canvas
