/*
 * Answers a series request locally: one point, the factor value at the start of the range, goes
 * into the cache and out through replay.
 */
#include "canvas/data/StocklyEms250Request.h"

#include "canvas/manager/TimeAxisManager.h"

namespace canvas {
namespace data {

StocklyEms250Request::StocklyEms250Request(std::weak_ptr<command::INotify> owner, bool wholeDay)
    : StocklyRequest(std::move(owner), wholeDay)
{
}

void StocklyEms250Request::request()
{
    // Computed once until unrequest clears the flag, which a cancel or a changed stock or date
    // also leads to.
    if (m_computed || !m_param)
        return;
    // A date offset of 3 gives the id -65538.
    m_requestId = kLocalIdBase - m_dateOffset;
    m_computed = true;
    m_cache.clear();
    m_cache.times.push_back(m_param->start);
    const double value = manager::TimeAxisManager::getInstance().factorLastValueAt(m_dateKey, m_param->start);
    m_cache.columns.push_back({QVariant(value)});
    replay();
}

void StocklyEms250Request::unrequest()
{
    m_computed = false;
}

std::shared_ptr<StocklyRequest> StocklyEms250Request::makeClone() const
{
    return std::make_shared<StocklyEms250Request>(m_owner, m_wholeDay);
}

} // namespace data
} // namespace canvas
