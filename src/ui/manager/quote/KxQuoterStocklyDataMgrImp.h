#pragma once

#include <cstddef>

#include "ui/manager/quote/IStocklyReceiver.h"
#include "ui/manager/quote/QuoteRequestTypes.h"
#include "ui/manager/quote/RequestTreeTable.h"

namespace ui {
namespace manager {

class IQuoterStocklyAlignment;
class KxQuoterBridge;
class RequestIdCounter;
class StocklyRequestImp;

// Numbers intraday requests, builds and starts their request trees, and
// passes each tree's answers to the receiver given with the request.
// GUI thread only.
class KxQuoterStocklyDataMgrImp : public IStocklyReceiver
{
public:
    KxQuoterStocklyDataMgrImp(RequestIdCounter *idCounter, KxQuoterBridge *bridge);
    // Deletes every tree, which cancels their server requests.
    ~KxQuoterStocklyDataMgrImp() override;
    KxQuoterStocklyDataMgrImp(const KxQuoterStocklyDataMgrImp &) = delete;
    KxQuoterStocklyDataMgrImp &operator=(const KxQuoterStocklyDataMgrImp &) = delete;

    // The series the store already holds, aligned. A request without
    // sub-parameters asks for nothing: it is refused without an id (-1).
    StocklySeries request(const StocklyRequestParam &param, IStocklyReceiver *receiver,
                          IQuoterStocklyAlignment *alignment, int *id, bool *complete);
    bool cancelRequest(int id);

    void onStocklyData(int id, int mergeType, StocklySeries &series) override;

    StocklyRequestImp *tree(int id) const;
    std::size_t parkedCount() const { return m_trees.parkedCount(); }

private:
    RequestIdCounter *m_idCounter;
    KxQuoterBridge *m_bridge;
    RequestTreeTable<StocklyRequestImp, IStocklyReceiver> m_trees;
};

} // namespace manager
} // namespace ui
