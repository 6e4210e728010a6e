/*
 * Builds the order query and clones it with its filters and paging fields.
 */
#include "control/stockcommander/OrderEventQueryOrder.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventQueryOrder::OrderEventQueryOrder()
    : IOrderEvent(eventbit::QUERY_ORDER)
{
}

// Sets the entrust number, not the stock code, although both are strings; code stays empty.
OrderEventQueryOrder::OrderEventQueryOrder(const std::string &entrustNo)
    : IOrderEvent(eventbit::QUERY_ORDER)
    , entrustNo(entrustNo)
{
}

OrderEventPtr OrderEventQueryOrder::clone() const
{
    return boost::make_shared<OrderEventQueryOrder>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
