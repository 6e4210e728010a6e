/*
 * Fills a bank record from a broker package, one typed read per tag; a reused object keeps its
 * earlier values for tags the package lacks.
 */
#include "control/stockcommander/Bank.h"

#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

void Bank::readPackage(const ::net::broker::KxPackage &package)
{
    package.getUChar(0x4900, moneyType);
    package.getString(0x1700, bankNo);
    package.getString(0x7900, tag7900);
    package.getString(0x7A00, tag7A00);
    package.getUChar(0x7B00, tag7B00);
    package.getString(0x7C00, tag7C00);
    package.getUChar(0x7D00, tag7D00);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
