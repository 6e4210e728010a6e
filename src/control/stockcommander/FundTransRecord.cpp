/*
 * Fills a bank transfer record from a broker package, one tag per field, then judges from the
 * status byte alone whether the transfer has ended.
 */
#include "control/stockcommander/FundTransRecord.h"

#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

void FundTransRecord::readPackage(const ::net::broker::KxPackage &package)
{
    package.getString(0x0900, tag0900);
    package.getString(0x1700, bankNo);
    package.getString(0x7900, tag7900);
    package.getString(0x2700, entrustNo);
    package.getUChar(0x4900, moneyType);
    package.getDouble(0x7E00, transferAmount);
    package.getInt(0x6800, tag6800);
    package.getString(0x8100, tag8100);
    package.getString(0x8300, tag8300);
    package.getUChar(0x8400, status);
}

bool FundTransRecord::isFinished() const
{
    // The codes are characters; a new record holds byte 0, not '0', and so counts as unfinished.
    return status == '2' || status == '3' || status == '5' || status == '8';
}

} // namespace stockcommander
} // namespace control
} // namespace client2
