/*
 * Builds the query for the day's trades and clones it, sequence number included.
 */
#include "control/stockcommander/OrderEventQueryTransaction.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventQueryTransaction::OrderEventQueryTransaction()
    : IOrderEvent(eventbit::QUERY_TRANSACTION)
{
}

// Sets the stock code alone; flags, count and position string keep their defaults.
OrderEventQueryTransaction::OrderEventQueryTransaction(const std::string &code)
    : IOrderEvent(eventbit::QUERY_TRANSACTION)
    , code(code)
{
}

OrderEventPtr OrderEventQueryTransaction::clone() const
{
    return boost::make_shared<OrderEventQueryTransaction>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
