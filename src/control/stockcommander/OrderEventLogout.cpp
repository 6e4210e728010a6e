/*
 * Builds the logout event, which carries nothing beyond its type bit and sequence number; a clone
 * keeps both.
 */
#include "control/stockcommander/OrderEventLogout.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

OrderEventLogout::OrderEventLogout()
    : IOrderEvent(eventbit::LOGOUT)
{
}

OrderEventPtr OrderEventLogout::clone() const
{
    return boost::make_shared<OrderEventLogout>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
