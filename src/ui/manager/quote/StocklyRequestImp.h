#pragma once

#include <memory>
#include <mutex>

#include "ui/manager/quote/INonleafStocklyRequest.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

class IQuoterStocklyAlignment;
class IStocklyReceiver;

// The root of an intraday request tree: one child per sub-parameter, their
// series aligned onto one axis. Reports the whole series when the tree
// completes and one aligned point per real-time round (once per round
// however many leaves took part).
class StocklyRequestImp : public INonleafStocklyRequest
{
public:
    // Without an alignment the root makes a first-field alignment with the
    // granularity of the first sub-parameter's meta.
    StocklyRequestImp(INonleafStocklyRequest *parent, int id, KxQuoterBridge *bridge,
                      const StocklyRequestParam &param, IQuoterStocklyAlignment *alignment);
    ~StocklyRequestImp() override;

    void setReceiver(IStocklyReceiver *receiver) { m_receiver = receiver; }

    void buildChildren() override;
    void pull(StocklySeries &out) override;
    void collect(StocklySeries &out) override;
    void notifyRound(int index, int round) override;
    void complete() override;

    IQuoterStocklyAlignment *alignment() const { return m_alignment; }
    const StocklyRequestParam &param() const { return m_param; }

private:
    void collectChildren(std::vector<StocklySeries> &list);

    IQuoterStocklyAlignment *m_alignment;
    StocklyRequestParam m_param;
    IStocklyReceiver *m_receiver;
    std::shared_ptr<IQuoterStocklyAlignment> m_defaultAlignment;
    int m_lastRound;
    std::recursive_mutex m_pullMutex;
};

} // namespace manager
} // namespace ui
