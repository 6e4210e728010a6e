/*
 * Builds the past orders query, with or without dates, and clones it.
 */
#include "control/stockcommander/OrderEventQueryHistoryOrder.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// Leaves both dates at 0 until the caller assigns them.
OrderEventQueryHistoryOrder::OrderEventQueryHistoryOrder()
    : IOrderEvent(eventbit::QUERY_HISTORY_ORDER)
{
}

// Sets the interval alone; the code, flags and count keep their defaults.
OrderEventQueryHistoryOrder::OrderEventQueryHistoryOrder(std::int32_t beginDate, std::int32_t endDate)
    : IOrderEvent(eventbit::QUERY_HISTORY_ORDER)
    , beginDate(beginDate)
    , endDate(endDate)
{
}

OrderEventPtr OrderEventQueryHistoryOrder::clone() const
{
    return boost::make_shared<OrderEventQueryHistoryOrder>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
