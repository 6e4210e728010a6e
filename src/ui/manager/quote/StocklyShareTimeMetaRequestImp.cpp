/*
 * Answers one real-time sub-parameter. The leaves only fetch what the store lacks, so pull reads
 * the whole range from the store through the bridge, while collect asks the leaves themselves for
 * the newest point.
 */
#include "ui/manager/quote/StocklyShareTimeMetaRequestImp.h"

#include "ui/manager/quote/KxQuoterBridge.h"

namespace ui {
namespace manager {

StocklyShareTimeMetaRequestImp::StocklyShareTimeMetaRequestImp(INonleafStocklyRequest *parent, int index,
                                                               KxQuoterBridge *bridge,
                                                               const StocklySubParam &subParam, int start,
                                                               int end)
    : INonleafStocklyRequest(parent, index, bridge)
    , m_subParam(subParam)
    , m_start(start)
    , m_end(end)
{
}

client2::data::RequestParam StocklyShareTimeMetaRequestImp::rangeParam() const
{
    return client2::data::RequestParam(m_subParam.market, m_subParam.code, m_subParam.metaId,
                                       m_subParam.fieldId, m_start, m_end);
}

void StocklyShareTimeMetaRequestImp::buildChildren()
{
    addMissingLeaves(rangeParam(), m_subParam.subscribe);
}

void StocklyShareTimeMetaRequestImp::pull(StocklySeries &out)
{
    // Without a bridge out is emptied, so the caller does not take old content for an answer.
    if (m_bridge)
        m_bridge->pullStocklyRows(rangeParam(), out);
    else
        out.clear();
}

// Leaves are asked in index order and the first with a point ends the search, so points of two
// leaves are not mixed. out is empty when none has one.
void StocklyShareTimeMetaRequestImp::collect(StocklySeries &out)
{
    out.clear();
    for (auto &child : m_children) {
        child.second->collect(out);
        if (!out.empty())
            return;
    }
}

} // namespace manager
} // namespace ui
