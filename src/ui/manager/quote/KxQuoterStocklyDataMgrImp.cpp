#include "ui/manager/quote/KxQuoterStocklyDataMgrImp.h"

#include <utility>

#include "kxlib/KxLogger.h"
#include "ui/manager/quote/RequestIdCounter.h"
#include "ui/manager/quote/StocklyRequestImp.h"

namespace ui {
namespace manager {

KxQuoterStocklyDataMgrImp::KxQuoterStocklyDataMgrImp(RequestIdCounter *idCounter, KxQuoterBridge *bridge)
    : m_idCounter(idCounter)
    , m_bridge(bridge)
    , m_answering(0)
{
}

KxQuoterStocklyDataMgrImp::~KxQuoterStocklyDataMgrImp()
{
    m_receivers.clear();
    m_trees.clear();
    m_parked.clear();
}

StocklySeries KxQuoterStocklyDataMgrImp::request(const StocklyRequestParam &param, IStocklyReceiver *receiver,
                                                 IQuoterStocklyAlignment *alignment, int *id, bool *complete)
{
    StocklySeries series;
    if (param.subParams.empty()) {
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                                  "Intraday request without a series refused");
        if (id)
            *id = -1;
        if (complete)
            *complete = false;
        return series;
    }
    const int number = m_idCounter->next();
    std::unique_ptr<StocklyRequestImp> tree(
        new StocklyRequestImp(nullptr, number, m_bridge, param, alignment));
    StocklyRequestImp *root = tree.get();
    root->setReceiver(this);
    if (id) {
        *id = number;
        m_receivers[number] = receiver;
    }
    // Kept without an id too, so its server requests end with the manager.
    m_trees[number] = std::move(tree);
    root->start(&series, complete, root->alignment());
    return series;
}

bool KxQuoterStocklyDataMgrImp::cancelRequest(int id)
{
    m_receivers.erase(id);
    const auto found = m_trees.find(id);
    if (found == m_trees.end())
        return false;
    std::unique_ptr<StocklyRequestImp> tree = std::move(found->second);
    m_trees.erase(found);
    tree->stop();
    if (m_answering == 0)
        m_parked.clear();
    m_parked.push_back(std::move(tree));
    return true;
}

StocklyRequestImp *KxQuoterStocklyDataMgrImp::tree(int id) const
{
    const auto found = m_trees.find(id);
    return found == m_trees.end() ? nullptr : found->second.get();
}

void KxQuoterStocklyDataMgrImp::onStocklyData(int id, int mergeType, StocklySeries &series)
{
    const auto found = m_receivers.find(id);
    if (found == m_receivers.end() || !found->second)
        return;
    ++m_answering;
    found->second->onStocklyData(id, mergeType, series);
    --m_answering;
}

} // namespace manager
} // namespace ui
