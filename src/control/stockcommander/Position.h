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

// One stock held, keyed by its code.
class KXCONTROL_EXPORT Position
{
public:
    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    std::string tag2800;
    std::string code;
    unsigned char exchangeType = '1';
    std::string stockAccount; // stock holder account
    std::int32_t tag2900 = 0;
    double tag4A00 = 0;
    double enableAmount = 0; // what can be sold; a sell order lowers it at once
    double tag4C00 = 0;
    double tag2D00 = 0;
    double tag2E00 = 0;
    unsigned char tag4D00 = '0';
    double tag5900 = 0;
    double tag1F00 = 0;
    std::int32_t tag5700 = 0;
    std::string positionStr; // where the answer continues
};

} // namespace stockcommander
} // namespace control
} // namespace client2
