#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"

#include <utility>

#include "ui/manager/quote/KxDailyRequestImp.h"
#include "ui/manager/quote/RequestIdCounter.h"

namespace ui {
namespace manager {

KxQuoterdailyDataMgrImp::KxQuoterdailyDataMgrImp(RequestIdCounter *idCounter, KxQuoterBridge *bridge)
    : m_idCounter(idCounter)
    , m_bridge(bridge)
    , m_answering(0)
{
}

KxQuoterdailyDataMgrImp::~KxQuoterdailyDataMgrImp()
{
    m_receivers.clear();
    m_trees.clear();
    m_parked.clear();
}

DailyRows KxQuoterdailyDataMgrImp::request(const DailyRequestParam &param, IDailyReceiver *receiver, int *id,
                                           bool *complete)
{
    const int number = m_idCounter->next();
    std::unique_ptr<KxDailyRequestImp> tree(new KxDailyRequestImp(number, this, m_bridge, param));
    KxDailyRequestImp *root = tree.get();
    if (id) {
        *id = number;
        m_receivers[number] = receiver;
    }
    // Kept without an id too: the manager owns every tree it started, so
    // its server requests end with it.
    m_trees[number] = std::move(tree);
    DailyRows rows;
    if (!param.codes.empty())
        root->start(&rows, complete);
    return rows;
}

bool KxQuoterdailyDataMgrImp::cancelRequest(int id)
{
    m_receivers.erase(id);
    const auto found = m_trees.find(id);
    if (found == m_trees.end())
        return false;
    std::unique_ptr<KxDailyRequestImp> tree = std::move(found->second);
    m_trees.erase(found);
    tree->stop();
    if (m_answering == 0)
        m_parked.clear();
    m_parked.push_back(std::move(tree));
    return true;
}

KxDailyRequestImp *KxQuoterdailyDataMgrImp::tree(int id) const
{
    const auto found = m_trees.find(id);
    return found == m_trees.end() ? nullptr : found->second.get();
}

void KxQuoterdailyDataMgrImp::onDailyData(int id, int backType, const DailyRows &rows)
{
    const auto found = m_receivers.find(id);
    if (found == m_receivers.end() || !found->second)
        return;
    ++m_answering;
    found->second->onDailyData(id, backType, rows);
    --m_answering;
}

} // namespace manager
} // namespace ui
