/*
 * Declares the bank balance query, whose account fields are all supplied at construction and
 * travel with each clone.
 */
#pragma once

#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Asks for the balance of a bank account.
class KXCONTROL_EXPORT OrderEventQueryBankAvailable : public IOrderEvent
{
public:
    OrderEventQueryBankAvailable(const std::string &tag8200, const std::string &tag8000,
                                 unsigned char moneyType, const std::string &bankNo,
                                 const std::string &entrustNo);

    // Copies the complete query; a field added to the class is included without changing the clone
    // code, because the copy constructor is implicit.
    OrderEventPtr clone() const override;

    std::string tag8200;
    std::string tag8000;
    unsigned char moneyType = 0;
    std::string bankNo;
    std::string entrustNo;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
