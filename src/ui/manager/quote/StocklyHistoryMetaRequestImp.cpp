/*
 * Answers one history sub-parameter from two sources: the rows of the store, read through the
 * bridge, and a real-time leaf that supplies today's point. buildChildren decides whether there is
 * such a leaf, and m_rtAtom stays null otherwise. pull gives the stored rows with today's point
 * added when they do not reach it, while collect gives the leaf's data alone. Both pass the leaf's
 * series through toHistoryPoint, so that its last point has the form of a history row.
 */
#include "ui/manager/quote/StocklyHistoryMetaRequestImp.h"

#include <utility>

#include <QString>

#include "data/KxDataHelper.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/quote/AtomStocklyRequestImp.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/MetaIdTable.h"

namespace ui {
namespace manager {

StocklyHistoryMetaRequestImp::StocklyHistoryMetaRequestImp(INonleafStocklyRequest *parent, int index,
                                                           KxQuoterBridge *bridge,
                                                           const StocklySubParam &subParam, int start,
                                                           int end)
    : INonleafStocklyRequest(parent, index, bridge)
    , m_subParam(subParam)
    , m_start(start)
    , m_end(end)
    , m_rtAtom(nullptr)
{
}

client2::data::RequestParam StocklyHistoryMetaRequestImp::rangeParam() const
{
    return client2::data::RequestParam(m_subParam.market, m_subParam.code, m_subParam.metaId,
                                       m_subParam.fieldId, m_start, m_end);
}

bool StocklyHistoryMetaRequestImp::isIndex() const
{
    return utils::isIndexCode(QString::fromStdString(m_subParam.market),
                              QString::fromStdString(m_subParam.code));
}

void StocklyHistoryMetaRequestImp::buildChildren()
{
    // Reset first, because the early returns below must leave no pointer to a leaf of an earlier
    // build.
    m_rtAtom = nullptr;
    addMissingLeaves(rangeParam(), m_subParam.subscribe);
    const client2::data::KxDataHelper *helper = m_bridge ? m_bridge->dataHelper() : nullptr;
    const MetaIdTable *table = m_bridge ? m_bridge->metaIds() : nullptr;
    if (!helper || !table || !helper->isRealTime(m_subParam.market, m_end))
        return;
    std::pair<int, int> realTime;
    if (!table->realTimeId(m_subParam.metaId, m_subParam.fieldId, isIndex(), &realTime))
        return;
    // The last point of today's real-time series, followed.
    const client2::data::RequestParam today(m_subParam.market, m_subParam.code, realTime.first,
                                            realTime.second, -1,
                                            helper->getDate(m_subParam.market) + utils::kSecondsPerDay - 1);
    // One past the highest index in use, so the real-time leaf takes no missing range's place:
    // after children 0 to 2 it gets 3.
    const int next = m_children.empty() ? 0 : m_children.rbegin()->first + 1;
    m_rtAtom = addLeaf(next, client2::data::RequestSubParam(today, true));
}

// The series must have at least one time tag; both callers check this. The tag is moved to the
// start of its day even when there is no value to convert.
void StocklyHistoryMetaRequestImp::toHistoryPoint(StocklySeries &series) const
{
    series.times.back() = utils::dayStartSeconds(series.times.back());
    if (series.columns.empty() || series.columns.front().empty())
        return;
    QVariant &value = series.columns.front().back();
    const MetaIdTable *table = m_bridge ? m_bridge->metaIds() : nullptr;
    if (table)
        value = table->convert(m_subParam.metaId, m_subParam.fieldId, isIndex(), value);
}

void StocklyHistoryMetaRequestImp::pull(StocklySeries &out)
{
    out.clear();
    if (!m_bridge)
        return;
    m_bridge->pullStocklyRows(rangeParam(), out);
    const client2::data::KxDataHelper *helper = m_bridge->dataHelper();
    // When the last stored row already counts as real time, today is in the series, and adding the
    // leaf's point would give the day twice.
    const bool needToday = out.empty() || !helper || !helper->isRealTime(m_subParam.market, out.times.back());
    if (!m_rtAtom || !needToday)
        return;
    StocklySeries rt;
    m_rtAtom->pull(rt);
    // A leaf without a tag or a value adds nothing, so a tag is never appended without its value.
    if (rt.empty() || rt.columns.empty() || rt.columns.front().empty())
        return;
    toHistoryPoint(rt);
    // Today's point only: the real-time leaf asks for the last one.
    out.times.push_back(rt.times.back());
    // An empty answer from the store may have no column at all, and front() below needs one.
    if (out.columns.empty())
        out.columns.resize(1);
    out.columns.front().push_back(rt.columns.front().back());
}

// out stays empty without a real-time leaf: stored rows do not change with a round, so there is no
// new point to report.
void StocklyHistoryMetaRequestImp::collect(StocklySeries &out)
{
    out.clear();
    if (!m_rtAtom)
        return;
    m_rtAtom->collect(out);
    if (!out.empty())
        toHistoryPoint(out);
}

} // namespace manager
} // namespace ui
