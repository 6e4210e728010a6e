#pragma once

#include <cstdint>
#include <string>

#include "control/stockcommander/IOrderEvent.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace stockcommander {

// Logs the user in; the fields become the account data store's user record.
class KXCONTROL_EXPORT OrderEventLogin : public IOrderEvent
{
public:
    OrderEventLogin(std::int32_t tag0800, std::int32_t tag0000, unsigned char tag0B00,
                    const std::string &account, const std::string &password, const std::string &tag0E00);

    OrderEventPtr clone() const override;

    std::int32_t tag0800 = 0;
    std::int32_t tag0000 = 0;
    unsigned char tag0B00 = 0;
    std::string account;
    std::string password;
    std::string tag0E00;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
