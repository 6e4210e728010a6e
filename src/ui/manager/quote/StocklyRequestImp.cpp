/*
 * Runs an intraday request from its root: it makes one child per sub-parameter, gathers their
 * series in a list and lets the alignment merge them into one. There are two ways out to the
 * receiver. complete reads the full series through pull and sends it as a replacement; notifyRound
 * reads the newest points through collectChildren and sends them with the merge type the alignment
 * chose. Both lists follow the order of the sub-parameters, which the alignment relies on to tell
 * the series apart.
 */
#include "ui/manager/quote/StocklyRequestImp.h"

#include "data/KxDataHelper.h"
#include "kxlib/KxException.h"
#include "ui/manager/quote/FirstFieldAlignment.h"
#include "ui/manager/quote/IStocklyReceiver.h"
#include "ui/manager/quote/KxQuoterBridge.h"
#include "ui/manager/quote/StocklyHistoryMetaRequestImp.h"
#include "ui/manager/quote/StocklyShareTimeMetaRequestImp.h"

namespace ui {
namespace manager {

namespace {

// The granularity of the first sub-parameter's meta; 0 (every time its own
// tag) when there is none or the definitions do not know the meta.
int firstGranularity(KxQuoterBridge *bridge, const StocklyRequestParam &param)
{
    const client2::data::KxDataHelper *helper = bridge ? bridge->dataHelper() : nullptr;
    if (!helper || param.subParams.empty())
        return 0;
    // The constructor calls this, so an exception let through for an unknown meta would keep the
    // root from being made.
    try {
        return helper->getGranurarity(param.subParams.front().metaId);
    } catch (const kxexception::KxException &) {
        return 0;
    }
}

} // namespace

StocklyRequestImp::StocklyRequestImp(INonleafStocklyRequest *parent, int id, KxQuoterBridge *bridge,
                                     const StocklyRequestParam &param, IQuoterStocklyAlignment *alignment)
    : INonleafStocklyRequest(parent, id, bridge)
    , m_alignment(alignment)
    , m_param(param)
    , m_receiver(nullptr)
    , m_lastRound(-1)
{
    // An alignment passed in is only pointed to, so its owner must keep it alive as long as this
    // root. The default one is owned by m_defaultAlignment.
    if (!m_alignment) {
        m_defaultAlignment = std::make_shared<FirstFieldAlignment>(firstGranularity(bridge, param));
        m_alignment = m_defaultAlignment.get();
    }
}

StocklyRequestImp::~StocklyRequestImp() = default;

// Makes the children only; their leaves come from their own buildChildren. The key is the position
// of the sub-parameter, so walking m_children gives the order of the request. Without a helper
// each sub-parameter is treated as history.
void StocklyRequestImp::buildChildren()
{
    m_children.clear();
    const client2::data::KxDataHelper *helper = m_bridge ? m_bridge->dataHelper() : nullptr;
    for (std::size_t i = 0; i < m_param.subParams.size(); ++i) {
        const StocklySubParam &sub = m_param.subParams[i];
        const int index = static_cast<int>(i);
        if (helper && helper->isRTMeta(sub.metaId))
            m_children[index].reset(
                new StocklyShareTimeMetaRequestImp(this, index, m_bridge, sub, m_param.start, m_param.end));
        else
            m_children[index].reset(
                new StocklyHistoryMetaRequestImp(this, index, m_bridge, sub, m_param.start, m_param.end));
    }
}

void StocklyRequestImp::pull(StocklySeries &out)
{
    // Recursive, so a pull entered again on the same thread does not block itself.
    std::lock_guard<std::recursive_mutex> lock(m_pullMutex);
    std::vector<StocklySeries> list(m_children.size());
    std::size_t i = 0;
    for (auto &child : m_children)
        child.second->pull(list[i++]);
    if (m_alignment)
        m_alignment->align(list, &out, nullptr);
    else if (list.size() == 1)
        out = list.front();
}

void StocklyRequestImp::collectChildren(std::vector<StocklySeries> &list)
{
    list.assign(m_children.size(), StocklySeries());
    std::size_t i = 0;
    for (auto &child : m_children)
        child.second->collect(list[i++]);
}

void StocklyRequestImp::collect(StocklySeries &out)
{
    std::vector<StocklySeries> list;
    collectChildren(list);
    if (m_alignment) {
        // align works out a merge type here as well, but this caller has no use for it;
        // notifyRound is where it is passed on.
        int mergeType = MergeReplace;
        m_alignment->align(list, &out, &mergeType);
    } else if (list.size() == 1) {
        out = list.front();
    }
}

// The index is ignored because any leaf's call collects from all children. Only the last round
// number is kept: calls with 7, 7, 8 lead to two collections. The number is stored before the
// work, so a round that yields no point counts as seen too.
void StocklyRequestImp::notifyRound(int, int round)
{
    if (round == m_lastRound)
        return;
    m_lastRound = round;
    std::vector<StocklySeries> list;
    collectChildren(list);
    if (!m_alignment)
        return;
    int mergeType = MergeReplace;
    StocklySeries series;
    m_alignment->align(list, &series, &mergeType);
    // Nothing to place yet: no series has had a point.
    if (series.empty())
        return;
    if (m_receiver)
        m_receiver->onStocklyData(m_index, mergeType, series);
}

// An empty series is sent as well, unlike in notifyRound, so the receiver learns that the request
// has ended. The flag is set before the receiver is called, and nothing of this object is used
// after that call.
void StocklyRequestImp::complete()
{
    m_complete = true;
    StocklySeries series;
    pull(series);
    if (m_receiver)
        m_receiver->onStocklyData(m_index, MergeReplace, series);
}

} // namespace manager
} // namespace ui
