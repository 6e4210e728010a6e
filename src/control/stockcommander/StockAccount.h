#pragma once

#include <string>

#include "kxlib/KxExport.h"

namespace net {
namespace broker {
class KxPackage;
}
} // namespace net

namespace client2 {
namespace control {
namespace stockcommander {

// One stock holder account of the user, keyed by its number.
class KXCONTROL_EXPORT StockAccount
{
public:
    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    unsigned char tag6A00 = 0; // '1' marks the account whose exchange type decides the money type
    unsigned char tag6B00 = 0;
    double tag1B00 = 0;
    std::string stockAccount;
    unsigned char exchangeType = '0';
};

} // namespace stockcommander
} // namespace control
} // namespace client2
