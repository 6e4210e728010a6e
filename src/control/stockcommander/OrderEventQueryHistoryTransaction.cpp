/*
 * Builds the query for past trades, with or without a date interval, and clones it under the same
 * sequence number.
 */
#include "control/stockcommander/OrderEventQueryHistoryTransaction.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventQueryHistoryTransaction::OrderEventQueryHistoryTransaction()
    : IOrderEvent(eventbit::QUERY_HISTORY_TRANSACTION)
{
}

// Both dates are 32-bit integers, begin first, so a swapped pair compiles and reverses the
// interval.
OrderEventQueryHistoryTransaction::OrderEventQueryHistoryTransaction(std::int32_t beginDate,
                                                                     std::int32_t endDate)
    : IOrderEvent(eventbit::QUERY_HISTORY_TRANSACTION)
    , beginDate(beginDate)
    , endDate(endDate)
{
}

OrderEventPtr OrderEventQueryHistoryTransaction::clone() const
{
    return boost::make_shared<OrderEventQueryHistoryTransaction>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
