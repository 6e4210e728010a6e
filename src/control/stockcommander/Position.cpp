/*
 * Fills a position from a broker package by copying each tagged value into its field.
 */
#include "control/stockcommander/Position.h"

#include "protocol/broker/KxPackage.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Tags 0x1100, 0x1200, 0x2500 and 0x2800 fill the same-named fields as in Order. Each getter has
// to match its field's type, since the value is written straight into the member.
void Position::readPackage(const ::net::broker::KxPackage &package)
{
    package.getString(0x1100, stockAccount);
    package.getString(0x2800, tag2800);
    package.getString(0x1200, code);
    package.getInt(0x2900, tag2900);
    package.getDouble(0x4A00, tag4A00);
    package.getDouble(0x4B00, enableAmount);
    package.getDouble(0x4C00, tag4C00);
    package.getDouble(0x2D00, tag2D00);
    package.getDouble(0x2E00, tag2E00);
    package.getUChar(0x4D00, tag4D00);
    package.getDouble(0x5900, tag5900);
    package.getDouble(0x1F00, tag1F00);
    package.getInt(0x5700, tag5700);
    package.getString(0x2500, positionStr);
    package.getUChar(0x1000, exchangeType);
}

} // namespace stockcommander
} // namespace control
} // namespace client2
