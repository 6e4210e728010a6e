/*
 * Builds the position query and clones it with its paging fields.
 */
#include "control/stockcommander/OrderEventQueryPosition.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventQueryPosition::OrderEventQueryPosition()
    : IOrderEvent(eventbit::QUERY_POSITION)
{
}

// Narrows the query to one stock; the default constructor leaves code empty, for all positions.
OrderEventQueryPosition::OrderEventQueryPosition(const std::string &code)
    : IOrderEvent(eventbit::QUERY_POSITION)
    , code(code)
{
}

OrderEventPtr OrderEventQueryPosition::clone() const
{
    return boost::make_shared<OrderEventQueryPosition>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
