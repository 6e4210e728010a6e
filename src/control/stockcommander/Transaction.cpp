/*
 * Fills one trade record from a broker package, reading each member under its own numeric tag.
 */
#include "control/stockcommander/Transaction.h"

#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Nothing reports which tags were found. Reading a second package into the same object lays its
// fields over the old ones, so a record that must reflect one package alone needs a fresh object,
// whose bsFlag of 0 is neither buy nor sell.
void Transaction::readPackage(const ::net::broker::KxPackage &package)
{
    package.getString(0x2500, positionStr);
    package.getInt(0x3D00, tag3D00);
    package.getString(0x2800, tag2800);
    package.getString(0x1200, code);
    package.getUChar(0x1600, bsFlag);
    package.getInt(0x3E00, tag3E00);
    package.getDouble(0x3000, tag3000);
    package.getDouble(0x3100, tag3100);
    package.getUChar(0x3F00, tag3F00);
    package.getUChar(0x4100, tag4100);
    package.getString(0x2700, entrustNo);
    package.getString(0x3200, tag3200);
    package.getString(0x1100, stockAccount);
    package.getDouble(0x4300, tag4300);
    package.getDouble(0x2A00, tag2A00);
    package.getDouble(0x2B00, tag2B00);
    package.getDouble(0x2C00, tag2C00);
    package.getDouble(0x5B00, tag5B00);
    package.getDouble(0x5C00, tag5C00);
    package.getUChar(0x1500, tag1500);
    package.getString(0x2F00, tag2F00);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
