#pragma once

#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Moves money between a bank account and the securities account.
class KXCONTROL_EXPORT OrderEventFundTrans : public IOrderEvent
{
public:
    OrderEventFundTrans(const std::string &tag8200, const std::string &tag8000, unsigned char moneyType,
                        const std::string &bankNo, unsigned char tag7F00, double transferAmount);

    OrderEventPtr clone() const override;

    std::string tag8000;
    std::string tag8200;
    unsigned char moneyType = 0;
    std::string bankNo;
    unsigned char tag7F00 = 0;
    double transferAmount = 0;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
