#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

namespace client2 {
namespace control {
namespace stockcommander {

class StockAccount;

// The logged-in trading user. It sits beside the broker package, header-only,
// because both the broker client (kxnet) and the trading commander
// (kxcontrol) read it and neither may need the other to do so. The fields
// carry the broker tags they are sent under, hence their names.
class UserInfo
{
public:
    UserInfo() = default;
    UserInfo(std::int32_t tag0800, std::int32_t tag0000, unsigned char tag0B00, const std::string &account,
             const std::string &password, const std::string &tag0E00)
        : tag0800(tag0800)
        , tag0000(tag0000)
        , tag0B00(tag0B00)
        , account(account)
        , password(password)
        , tag0E00(tag0E00)
    {
    }

    std::int32_t tag0800 = 0; // login number, sent with the login only
    std::int32_t tag0000 = 0; // user number
    unsigned char tag0B00 = 0; // account kind
    std::string account;
    std::string password;
    std::string tag0E00; // sent with the login only
    std::string tag0900;
    std::string userText; // kept for the user interface, never sent
    // The stock holder accounts, by account number; the account data store
    // guards them with its user lock.
    std::map<std::string, boost::shared_ptr<StockAccount>> accounts;
};

} // namespace stockcommander
} // namespace control
} // namespace client2
