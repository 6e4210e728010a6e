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

// One bank account linked to the securities account.
class KXCONTROL_EXPORT Bank
{
public:
    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    unsigned char moneyType = '0';
    std::string bankNo;
    std::string tag7900;
    std::string tag7A00;
    unsigned char tag7B00 = 0;
    std::string tag7C00;
    unsigned char tag7D00 = 0;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
