#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of KickOutResponse.
class IKickoutResponse
{
public:
    virtual ~IKickoutResponse() = default;
    virtual void handle(const int &code, const std::string &text, int tag, HandleContext context) = 0;
};

// The server ends the session for the reason given; the client must not reconnect.
class KickOutResponse final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x1034;

    class ClazzKickOutResponse final : public ProtocalClazz<KickOutResponse>
    {
    public:
        static ClazzKickOutResponse *instance();
    };

    KickOutResponse();
    KickOutResponse(const int &code, const std::string &text);

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    int code = 0;
    std::string text;
};

} // namespace protocal
} // namespace net
