/*
 * Builds the cancel event and clones it with its sequence number.
 */
#include "control/stockcommander/OrderEventOrderRemoval.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// The entrust number comes first, then the code; both are strings, so a swap compiles.
OrderEventOrderRemoval::OrderEventOrderRemoval(const std::string &entrustNo, const std::string &code)
    : IOrderEvent(eventbit::ORDER_REMOVAL)
    , entrustNo(entrustNo)
    , code(code)
{
}

OrderEventPtr OrderEventOrderRemoval::clone() const
{
    return boost::make_shared<OrderEventOrderRemoval>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
