/*
 * Runs the calculators over the raw bars into the intermediate list, then folds that list into
 * period bars as the results. The calculators keep their state between calls and are rebuilt only
 * when the intermediate list is empty.
 */
#include "canvas/index/AfComplexIndexEx.h"

#include "canvas/manager/TimeAxisManager.h"

namespace canvas {
namespace index {

AfComplexIndexEx::~AfComplexIndexEx() = default;

void AfComplexIndexEx::calculate(std::vector<IndexPoint> &, IndexDataSet &set)
{
    Index::calculate(set.merged, set);
    // Bars have gone, so the outputs no longer match the input. Emptying them forces a new chain
    // below, where runChain alone would just cut the list.
    if (set.intermediate.size() > set.merged.size()) {
        set.intermediate.clear();
        set.results.clear();
    }
    if (set.intermediate.empty() && !buildChain(set, m_desc.granularity))
        return;
    runChain(set, set.merged, set.intermediate, false);
    calcExtra(set, set.intermediate, set.results);
    emit sigRecalc();
}

void AfComplexIndexEx::calcExtra(IndexDataSet &set, std::vector<IndexPoint> &input,
                                 std::vector<IndexPoint> &output)
{
    if (input.empty() || manager::TimeAxisManager::getInstance().segments(pageId()).empty())
        return;
    aggregate(input, output, false);
    syncRange(set);
}

} // namespace index
} // namespace canvas
