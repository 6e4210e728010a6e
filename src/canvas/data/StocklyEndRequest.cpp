#include "canvas/data/StocklyEndRequest.h"

namespace canvas {
namespace data {

StocklyEndRequest::StocklyEndRequest(std::weak_ptr<command::INotify> owner, int endMark, bool wholeDay)
    : StocklyRequest(std::move(owner), wholeDay)
    , m_endMark(endMark)
{
}

bool StocklyEndRequest::updateDates()
{
    if (!m_param)
        return false;
    const int start = m_param->start;
    const int end = m_param->end;
    StocklyRequest::updateDates();
    // The last endMark points up to the end.
    if (m_wholeDay && m_endMark > 0)
        m_param->start = -m_endMark;
    return m_param->start != start || m_param->end != end;
}

} // namespace data
} // namespace canvas
