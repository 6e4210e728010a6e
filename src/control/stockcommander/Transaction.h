#pragma once

#include <cstdint>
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

// One executed trade, keyed by tag3200.
class KXCONTROL_EXPORT Transaction
{
public:
    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    std::int32_t tag3D00 = 0;
    std::string tag2800;
    std::string code;
    unsigned char bsFlag = 0; // '0' buy, '1' sell
    std::int32_t tag3E00 = 0;
    double tag3000 = 0;
    double tag3100 = 0;
    unsigned char tag3F00 = 0;
    unsigned char tag4100 = 0;
    std::string entrustNo; // of the order
    std::string tag3200;
    std::string positionStr;
    double tag4300 = 0;
    double tag2A00 = 0;
    double tag2B00 = 0;
    double tag2C00 = 0;
    double tag5B00 = 0;
    double tag5C00 = 0;
    unsigned char tag1500 = '0';
    std::string tag2F00;
    std::string stockAccount;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
