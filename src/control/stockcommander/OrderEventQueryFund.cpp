/*
 * Builds the money balance query, which has no parameters, so a clone differs from the original in
 * address alone.
 */
#include "control/stockcommander/OrderEventQueryFund.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventQueryFund::OrderEventQueryFund()
    : IOrderEvent(eventbit::QUERY_FUND)
{
}

OrderEventPtr OrderEventQueryFund::clone() const
{
    return boost::make_shared<OrderEventQueryFund>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
