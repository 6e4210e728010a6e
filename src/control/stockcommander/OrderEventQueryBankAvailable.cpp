/*
 * Builds the bank balance query from the account details and clones it, keeping the sequence
 * number of the original.
 */
#include "control/stockcommander/OrderEventQueryBankAvailable.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// Here tag8200 precedes tag8000 in both arguments and members, and bankNo precedes entrustNo. All
// four are strings, so the compiler accepts them in any order.
OrderEventQueryBankAvailable::OrderEventQueryBankAvailable(const std::string &tag8200,
                                                           const std::string &tag8000,
                                                           unsigned char moneyType, const std::string &bankNo,
                                                           const std::string &entrustNo)
    : IOrderEvent(eventbit::QUERY_BANK_AVAILABLE)
    , tag8200(tag8200)
    , tag8000(tag8000)
    , moneyType(moneyType)
    , bankNo(bankNo)
    , entrustNo(entrustNo)
{
}

OrderEventPtr OrderEventQueryBankAvailable::clone() const
{
    return boost::make_shared<OrderEventQueryBankAvailable>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
