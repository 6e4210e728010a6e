#pragma once

#include <memory>

#include "canvas/data/StocklyRequest.h"

namespace canvas {
namespace data {

// An intraday request for the last endMark points up to the end of its
// range.
class StocklyEndRequest : public StocklyRequest
{
    Q_OBJECT

public:
    StocklyEndRequest(std::weak_ptr<command::INotify> owner, int endMark, bool wholeDay);

    bool updateDates() override;
    int endMark() override { return m_endMark; }
    void setEndMark(int n) override { m_endMark = n; }

private:
    int m_endMark;
};

} // namespace data
} // namespace canvas
