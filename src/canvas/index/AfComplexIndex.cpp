#include "canvas/index/AfComplexIndex.h"

namespace canvas {
namespace index {

AfComplexIndex::~AfComplexIndex() = default;

void AfComplexIndex::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    Index::calculate(set.merged, set);
    const bool folded = foldBars(set.merged, set.intermediate);
    // Fewer period bars than results (a rebuilt last period that lost its
    // bar): the calculators hold a newer bar, so they start over.
    if (set.results.size() > set.intermediate.size())
        set.results.clear();
    if (set.results.empty() && !buildChain(set, m_desc.granularity))
        return;
    runChain(set, set.intermediate, set.results, true);
    // The window follows the newest result, so it moves only once the chain
    // has run: before, a pane answered ahead of the others found no result
    // and took the whole chart back to the oldest bars.
    if (folded)
        syncRange(set);
    emit sigRecalc();
}

} // namespace index
} // namespace canvas
