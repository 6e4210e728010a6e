#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of NetLoginV2.
class ILogin
{
public:
    virtual ~ILogin() = default;
    virtual void handle(const std::string &account, const std::string &password, const int &version,
                        HandleContext context)
        = 0;
};

// Login: the account in upper case, the password as the 40 upper-case hex
// digits of its SHA-1 digest, the version one byte per dotted part.
class NetLoginV2 final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x0001;

    class ClazzNetLoginV2 final : public ProtocalClazz<NetLoginV2>
    {
    public:
        static ClazzNetLoginV2 *instance();
    };

    NetLoginV2();
    NetLoginV2(const std::string &account, const std::string &password, const int &version);

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    std::string account;
    std::string password;
    int version = 0;
};

} // namespace protocal
} // namespace net
