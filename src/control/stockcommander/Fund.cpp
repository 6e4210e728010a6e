/*
 * Fills a fund from a broker package by tag; a new fund without a money type in the package stays
 * at '0', which getFund looks for.
 */
#include "control/stockcommander/Fund.h"

#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

void Fund::readPackage(const ::net::broker::KxPackage &package)
{
    package.getDouble(0x1B00, availableBalance);
    package.getDouble(0x1A00, tag1A00);
    package.getDouble(0x1E00, tag1E00);
    package.getDouble(0x4E00, tag4E00);
    package.getUChar(0x4900, moneyType);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
