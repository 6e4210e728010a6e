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

// One transfer between bank and securities account, or one bank balance.
class KXCONTROL_EXPORT FundTransRecord
{
public:
    // Fields whose tags the package holds; the others stay as they were.
    void readPackage(const ::net::broker::KxPackage &package);

    // The transfer has reached its outcome.
    bool isFinished() const;

    std::string tag0900;
    std::string bankNo;
    std::string tag7900;
    std::string entrustNo;
    unsigned char moneyType = 0;
    double transferAmount = 0;
    std::int32_t tag6800 = 0;
    std::string tag8100;
    std::string tag8300;
    unsigned char status = 0;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
