/*
 * Passes one request to the bridge with itself as the receiver, and keeps the sequence number by
 * which stop cancels it. Rows are read from the bridge by pull, while a real-time point is held
 * here from onValue until collect takes it. Completion and round notices go on towards the parent.
 */
#include "ui/manager/quote/AtomStocklyRequestImp.h"

#include "ui/manager/quote/INonleafStocklyRequest.h"
#include "ui/manager/quote/KxQuoterBridge.h"

namespace ui {
namespace manager {

AtomStocklyRequestImp::AtomStocklyRequestImp(INonleafStocklyRequest *parent, int index,
                                             KxQuoterBridge *bridge,
                                             const client2::data::RequestSubParam &param)
    : ILeafStocklyRequest(parent, index, bridge)
    , m_param(param)
    , m_seq(-1)
    , m_pointTime(0)
{
}

AtomStocklyRequestImp::~AtomStocklyRequestImp()
{
    stop();
}

void AtomStocklyRequestImp::pull(StocklySeries &out)
{
    if (m_bridge)
        m_bridge->pullStocklyRows(m_param, out);
    else
        out.clear();
}

void AtomStocklyRequestImp::start(StocklySeries *, bool *completeOut, IQuoterStocklyAlignment *)
{
    if (m_bridge)
        m_bridge->requestStockly(m_param, this, &m_seq);
    if (completeOut)
        *completeOut = false;
}

void AtomStocklyRequestImp::stop()
{
    if (m_seq != -1 && m_bridge)
        m_bridge->cancel(m_seq);
    // -1 means no request, so a repeated stop, such as the destructor's, cancels nothing twice.
    m_seq = -1;
}

void AtomStocklyRequestImp::collect(StocklySeries &out)
{
    out.clear();
    if (!m_pointValue.isValid())
        return;
    out.times.push_back(m_pointTime);
    out.columns.push_back(std::vector<QVariant>(1, m_pointValue));
    // Handing the point over clears it, so a later round without a new value yields an empty
    // series.
    m_pointValue = QVariant();
}

void AtomStocklyRequestImp::onComplete(int)
{
    complete();
}

void AtomStocklyRequestImp::onValue(int, int time, const QVariant &value)
{
    // A value arriving before collect replaces the previous one.
    m_pointTime = time;
    m_pointValue = value;
}

void AtomStocklyRequestImp::onNotify(int, int round)
{
    if (m_parent)
        m_parent->notifyRound(m_index, round);
}

} // namespace manager
} // namespace ui
