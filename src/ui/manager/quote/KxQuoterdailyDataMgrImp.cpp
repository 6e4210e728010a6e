/*
 * Numbers each day-bar request, keeps its tree in m_trees and returns the rows the start fills in.
 * Later answers enter through onDailyData and go to the receiver stored under the same number.
 */
#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"

#include <memory>

#include "ui/manager/quote/KxDailyRequestImp.h"
#include "ui/manager/quote/RequestIdCounter.h"

namespace ui {
namespace manager {

KxQuoterdailyDataMgrImp::KxQuoterdailyDataMgrImp(RequestIdCounter *idCounter, KxQuoterBridge *bridge)
    : m_idCounter(idCounter)
    , m_bridge(bridge)
{
}

KxQuoterdailyDataMgrImp::~KxQuoterdailyDataMgrImp() = default;

DailyRows KxQuoterdailyDataMgrImp::request(const DailyRequestParam &param, IDailyReceiver *receiver, int *id,
                                           bool *complete)
{
    const int number = m_idCounter->next();
    // The tree gets this manager as its receiver at construction, so it can answer as soon as it
    // starts.
    KxDailyRequestImp *root = m_trees.add(
        number, std::make_unique<KxDailyRequestImp>(number, this, m_bridge, param), receiver, id != nullptr);
    if (id)
        *id = number;
    DailyRows rows;
    // Without codes complete is not written either, so the caller has to preset it.
    if (!param.codes.empty())
        root->start(&rows, complete);
    return rows;
}

bool KxQuoterdailyDataMgrImp::cancelRequest(int id)
{
    return m_trees.cancel(id);
}

KxDailyRequestImp *KxQuoterdailyDataMgrImp::tree(int id) const
{
    return m_trees.tree(id);
}

void KxQuoterdailyDataMgrImp::onDailyData(int id, int backType, const DailyRows &rows)
{
    m_trees.pass(id, [&](IDailyReceiver *receiver) { receiver->onDailyData(id, backType, rows); });
}

} // namespace manager
} // namespace ui
