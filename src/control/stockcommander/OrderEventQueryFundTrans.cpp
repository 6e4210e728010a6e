/*
 * Builds the transfer record query for a date interval and clones it with its paging fields.
 */
#include "control/stockcommander/OrderEventQueryFundTrans.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// The begin date comes before the end date, and both are plain integers stored as passed. flagA
// and count are not arguments and start from the defaults in the class.
OrderEventQueryFundTrans::OrderEventQueryFundTrans(const std::string &tag8000, std::int32_t beginDate,
                                                   std::int32_t endDate, const std::string &bankNo,
                                                   const std::string &entrustNo,
                                                   const std::string &positionStr)
    : IOrderEvent(eventbit::QUERY_FUND_TRANS)
    , tag8000(tag8000)
    , beginDate(beginDate)
    , endDate(endDate)
    , bankNo(bankNo)
    , entrustNo(entrustNo)
    , positionStr(positionStr)
{
}

OrderEventPtr OrderEventQueryFundTrans::clone() const
{
    return boost::make_shared<OrderEventQueryFundTrans>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
