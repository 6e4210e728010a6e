/*
 * Builds the login event from the user's credentials and copies it with the same sequence number.
 */
#include "control/stockcommander/OrderEventLogin.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// The first two arguments are both 32-bit integers, tag0800 then tag0000, so the compiler cannot
// catch a swap.
OrderEventLogin::OrderEventLogin(std::int32_t tag0800, std::int32_t tag0000, unsigned char tag0B00,
                                 const std::string &account, const std::string &password,
                                 const std::string &tag0E00)
    : IOrderEvent(eventbit::LOGIN)
    , tag0800(tag0800)
    , tag0000(tag0000)
    , tag0B00(tag0B00)
    , account(account)
    , password(password)
    , tag0E00(tag0E00)
{
}

OrderEventPtr OrderEventLogin::clone() const
{
    return boost::make_shared<OrderEventLogin>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
