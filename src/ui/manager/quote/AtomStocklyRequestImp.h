#pragma once

#include <QVariant>

#include "data/RequestParam.h"
#include "ui/manager/quote/ILeafStocklyRequest.h"
#include "ui/manager/quote/IStocklyDataNotifiedObject.h"

namespace ui {
namespace manager {

// A leaf of an intraday request tree: one server request for one range of
// one series, and, while it subscribes, the newest real-time point.
class AtomStocklyRequestImp : public ILeafStocklyRequest, public IStocklyDataNotifiedObject
{
public:
    AtomStocklyRequestImp(INonleafStocklyRequest *parent, int index, KxQuoterBridge *bridge,
                          const client2::data::RequestSubParam &param);
    // Cancels its server request.
    ~AtomStocklyRequestImp() override;

    void pull(StocklySeries &out) override;
    void start(StocklySeries *out, bool *completeOut, IQuoterStocklyAlignment *alignment) override;
    void stop() override;
    void collect(StocklySeries &out) override;

    void onComplete(int seq) override;
    void onValue(int seq, int time, const QVariant &value) override;
    void onNotify(int seq, int round) override;

    const client2::data::RequestSubParam &param() const { return m_param; }
    int seq() const { return m_seq; }

private:
    client2::data::RequestSubParam m_param;
    int m_seq;
    int m_pointTime;
    // Invalid while no new point has come.
    QVariant m_pointValue;
};

} // namespace manager
} // namespace ui
