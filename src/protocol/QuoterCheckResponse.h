/*
 * Declares a message of two fields and the interface that receives it. The interface has no base
 * class, so a handler object has to inherit it beside the type behind IBaseHandlePtr for the cast
 * in dispatch to find it.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of QuoterCheckResponse.
class IQuoterCheckResponse
{
public:
    virtual ~IQuoterCheckResponse() = default;
    virtual void handle(int value, unsigned char flag, HandleContext context) = 0;
};

// The server's answer to a checker.
class QuoterCheckResponse final : public ProtocalBaseData
{
public:
    // Also the factory's key in the registry; a second class with this number would replace this
    // one there.
    static constexpr std::uint16_t kProtocolNum = 0x4021;

    class ClazzQuoterCheckResponse final : public ProtocalClazz<QuoterCheckResponse>
    {
    public:
        static ClazzQuoterCheckResponse *instance();
    };

    QuoterCheckResponse();

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    int value = 0;
    unsigned char flag = 0;
};

} // namespace protocal
} // namespace net
