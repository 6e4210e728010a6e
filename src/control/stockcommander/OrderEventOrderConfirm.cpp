/*
 * Builds the event that places an order and clones it with every order detail.
 */
#include "control/stockcommander/OrderEventOrderConfirm.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// Neighbouring arguments share types: code and tag2800, price and amount, tag1500 and bsFlag.
// Swapping within a pair compiles but changes the order placed.
OrderEventOrderConfirm::OrderEventOrderConfirm(const std::string &code, const std::string &tag2800,
                                               double price, double amount, unsigned char tag1500,
                                               unsigned char bsFlag)
    : IOrderEvent(eventbit::ORDER_CONFIRM)
    , code(code)
    , price(price)
    , amount(amount)
    , tag1500(tag1500)
    , bsFlag(bsFlag)
    , tag2800(tag2800)
{
}

OrderEventPtr OrderEventOrderConfirm::clone() const
{
    return boost::make_shared<OrderEventOrderConfirm>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
