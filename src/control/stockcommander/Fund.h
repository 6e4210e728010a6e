#pragma once

#include "kxlib/KxExport.h"

namespace net {
namespace broker {
class KxPackage;
}
} // namespace net

namespace client2 {
namespace control {
namespace stockcommander {

// One money balance of the account.
class KXCONTROL_EXPORT Fund
{
public:
    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    double availableBalance = 0; // usable money; a buy order lowers it at once
    double tag1A00 = 0;
    double tag1E00 = 0;
    double tag4E00 = 0;
    unsigned char moneyType = '0';
};

} // namespace stockcommander
} // namespace control
} // namespace client2
