/*
 * Builds the event for a bank transfer and copies it whole, sequence number included.
 */
#include "control/stockcommander/OrderEventFundTrans.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// The argument order differs from the member order: tag8200 comes before tag8000. Both are
// strings, so swapping them still compiles and sends each value under the other field.
OrderEventFundTrans::OrderEventFundTrans(const std::string &tag8200, const std::string &tag8000,
                                         unsigned char moneyType, const std::string &bankNo,
                                         unsigned char tag7F00, double transferAmount)
    : IOrderEvent(eventbit::FUND_TRANS)
    , tag8000(tag8000)
    , tag8200(tag8200)
    , moneyType(moneyType)
    , bankNo(bankNo)
    , tag7F00(tag7F00)
    , transferAmount(transferAmount)
{
}

OrderEventPtr OrderEventFundTrans::clone() const
{
    return boost::make_shared<OrderEventFundTrans>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
