/*
 * Declares the logout message, whose single field is the account, and the interface a handler
 * implements to receive it. The nested factory creates empty messages, read fills them from a
 * payload, and dispatch passes the account on.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of NetLogoutV2.
class ILogout
{
public:
    virtual ~ILogout() = default;
    virtual void handle(const std::string &account, HandleContext context) = 0;
};

// Logout of the account as the client was given it.
class NetLogoutV2 final : public ProtocalBaseData
{
public:
    // ProtocalClazz takes this constant by name, so factory and message report the same type.
    static constexpr std::uint16_t kProtocolNum = 0x0002;

    class ClazzNetLogoutV2 final : public ProtocalClazz<NetLogoutV2>
    {
    public:
        static ClazzNetLogoutV2 *instance();
    };

    NetLogoutV2();
    NetLogoutV2(const std::string &account);

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    std::string account;
};

} // namespace protocal
} // namespace net
