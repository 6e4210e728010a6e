/*
 * Feeds merged points through stateful calculators and stores one result row per merged point in
 * the set's own results; the vector passed to calculate is not used. Index::calculate comes first,
 * as the rows are read from set.merged. update repeats this for each data set.
 */
#include "canvas/index/RtComplexIndex.h"

#include <algorithm>

#include "canvas/arithmetic/CalcFactory.h"

namespace canvas {
namespace index {

void RtComplexIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    set.setRequestDay(std::max(1, m_viewRange ? m_viewRange->zoomStep : 1));
    Index::calculate(set.merged, set);
    std::vector<IndexPoint> &results = set.results;
    if (results.empty()) {
        set.calcs.clear();
        const std::vector<int> &ids = m_desc.drawerDesc.calc;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int position = static_cast<int>(i);
            // On failure the results stay empty, so the next call builds the chain anew.
            if (!set.setCalc(position,
                             arithmetic::createCalc(ids[i], m_desc.params, position, m_desc.granularity)))
                return;
        }
    }
    if (set.calcs.empty())
        return;

    const std::size_t count = results.size();
    // Resume at the old last point even when points were appended too: the
    // calculators replace its contribution when its key comes again.
    std::size_t start = count > 0 ? count - 1 : 0;
    const int lines = set.getLineCount();
    const int k = static_cast<int>(set.calcs.size());
    results.resize(set.merged.size(), IndexPoint(lines));
    // With 5 results and 7 merged points, rows 4 to 6 are calculated. If merged has shrunk below
    // the old start, no row is.
    start = std::min(start, results.size());
    for (std::size_t j = start; j < results.size(); ++j) {
        IndexPoint &r = results[j];
        const IndexPoint &m = set.merged[j];
        r.key = m.key;
        r.time = m.time;
        if (lines == k) {
            r.values.resize(lines, IndexPoint::kMissing);
            // Each calculator also gets the row itself, so a later line can build on earlier ones.
            for (int q = 0; q < k; ++q)
                r.values[q] = set.calcs[q]->calc(r.key, m.values, r.values, 0);
        } else {
            r.values = set.calcs[0]->results(r.key, m.values);
        }
    }
    syncRange(set);
}

void RtComplexIndex::update()
{
    for (auto &entry : m_dataSets)
        calculate(entry.second->results, *entry.second);
}

} // namespace index
} // namespace canvas
