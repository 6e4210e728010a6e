/*
 * Builds the password change event and clones it with both passwords and its sequence number.
 */
#include "control/stockcommander/OrderEventModifyPassword.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// The current password comes before the new one; both are strings, so a swap compiles unnoticed.
OrderEventModifyPassword::OrderEventModifyPassword(unsigned char tag5A00, const std::string &password,
                                                   const std::string &newPassword)
    : IOrderEvent(eventbit::MODIFY_PASSWORD)
    , tag5A00(tag5A00)
    , password(password)
    , newPassword(newPassword)
{
}

OrderEventPtr OrderEventModifyPassword::clone() const
{
    return boost::make_shared<OrderEventModifyPassword>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
