/*
 * Builds the holder account query and clones it.
 */
#include "control/stockcommander/OrderEventQueryStockAccount.h"

#include <boost/make_shared.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

// There is no default constructor, so a caller has to pass a code, even an empty one.
OrderEventQueryStockAccount::OrderEventQueryStockAccount(const std::string &code)
    : IOrderEvent(eventbit::QUERY_STOCK_ACCOUNT)
    , code(code)
{
}

OrderEventPtr OrderEventQueryStockAccount::clone() const
{
    return boost::make_shared<OrderEventQueryStockAccount>(*this);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
