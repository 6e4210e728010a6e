/*
 * Gives each intraday request a number, builds its request tree in m_trees and starts it. What the
 * tree fills in during the start is returned at once; later answers come back through
 * onStocklyData, which finds the receiver by the same number.
 */
#include "ui/manager/quote/KxQuoterStocklyDataMgrImp.h"

#include <memory>

#include "kxlib/KxLogger.h"
#include "ui/manager/quote/RequestIdCounter.h"
#include "ui/manager/quote/StocklyRequestImp.h"

namespace ui {
namespace manager {

KxQuoterStocklyDataMgrImp::KxQuoterStocklyDataMgrImp(RequestIdCounter *idCounter, KxQuoterBridge *bridge)
    : m_idCounter(idCounter)
    , m_bridge(bridge)
{
}

KxQuoterStocklyDataMgrImp::~KxQuoterStocklyDataMgrImp() = default;

StocklySeries KxQuoterStocklyDataMgrImp::request(const StocklyRequestParam &param, IStocklyReceiver *receiver,
                                                 IQuoterStocklyAlignment *alignment, int *id, bool *complete)
{
    StocklySeries series;
    // Refused before a number is drawn, so the counter does not move and no tree is left to
    // cancel.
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
    StocklyRequestImp *root = m_trees.add(
        number, std::make_unique<StocklyRequestImp>(nullptr, number, m_bridge, param, alignment), receiver,
        id != nullptr);
    // The tree answers to this manager, not to the caller, and has to know it before it is
    // started.
    root->setReceiver(this);
    // Written before the start, so an answer arriving during it would find the caller's id already
    // set.
    if (id)
        *id = number;
    root->start(&series, complete, root->alignment());
    return series;
}

bool KxQuoterStocklyDataMgrImp::cancelRequest(int id)
{
    return m_trees.cancel(id);
}

StocklyRequestImp *KxQuoterStocklyDataMgrImp::tree(int id) const
{
    return m_trees.tree(id);
}

void KxQuoterStocklyDataMgrImp::onStocklyData(int id, int mergeType, StocklySeries &series)
{
    m_trees.pass(id, [&](IStocklyReceiver *receiver) { receiver->onStocklyData(id, mergeType, series); });
}

} // namespace manager
} // namespace ui
