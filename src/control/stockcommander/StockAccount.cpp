/*
 * Fills a stock holder account from a broker package, one tagged field at a time, with each tag
 * feeding one member of the object.
 */
#include "control/stockcommander/StockAccount.h"

#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

void StockAccount::readPackage(const ::net::broker::KxPackage &package)
{
    package.getUChar(0x6A00, tag6A00);
    package.getUChar(0x6B00, tag6B00);
    package.getDouble(0x1B00, tag1B00);
    package.getString(0x1100, stockAccount);
    package.getUChar(0x1000, exchangeType);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
