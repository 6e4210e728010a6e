/*
 * Declares the event that carries a password change, filled once by its constructor and then
 * passed on as a const clone.
 */
#pragma once

#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Changes the trading password.
class KXCONTROL_EXPORT OrderEventModifyPassword : public IOrderEvent
{
public:
    OrderEventModifyPassword(unsigned char tag5A00, const std::string &password,
                             const std::string &newPassword);

    // Returns a pointer to const, so fields must be set beforehand.
    OrderEventPtr clone() const override;

    unsigned char tag5A00 = 0;
    std::string password;
    std::string newPassword;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
