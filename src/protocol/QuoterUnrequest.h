/*
 * Declares the message that cancels a request by its number, and the interface that receives it.
 * The number must be the one the earlier request carried, as no other field tells requests apart.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"

namespace net {
namespace protocal {

// The handler side of QuoterUnrequest.
class IQuoterUnrequest
{
public:
    virtual ~IQuoterUnrequest() = default;
    virtual void handle(int requestId, HandleContext context) = 0;
};

// Cancels the request with this number (and its subscription).
class QuoterUnrequest final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x3010;

    class ClazzQuoterUnrequest final : public ProtocalClazz<QuoterUnrequest>
    {
    public:
        static ClazzQuoterUnrequest *instance();
    };

    QuoterUnrequest();

    ProtocalHelper *clazz() const override;
    // The tag goes no further, since handle takes only the number and the context.
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    // Stays 0 until it is set or read from a payload.
    int requestId = 0;
};

} // namespace protocal
} // namespace net
