/*
 * Builds the bank account query, which has no parameters, so its clone carries just the type bit
 * and sequence number.
 */
#include "control/stockcommander/OrderEventQueryBank.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventQueryBank::OrderEventQueryBank()
    : IOrderEvent(eventbit::QUERY_BANK)
{
}

OrderEventPtr OrderEventQueryBank::clone() const
{
    return boost::make_shared<OrderEventQueryBank>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
