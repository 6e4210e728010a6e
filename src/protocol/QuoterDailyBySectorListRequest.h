/*
 * Declares a request made of a parameter record and an id, with the interface that takes both when
 * the message is dispatched.
 */
#pragma once

#include <string>
#include <vector>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"
#include "protocol/QuoterParams.h"

namespace net {
namespace protocal {

// The handler side of QuoterDailyBySectorListRequest.
class IQuoterDailyBySectorListRequest
{
public:
    virtual ~IQuoterDailyBySectorListRequest() = default;
    // param refers to the message's own field, so a handler that works on after returning needs
    // its own copy. The context arrives by value and is already the handler's.
    virtual void handle(const QuoterDailyParam &param, int requestId, HandleContext context) = 0;
};

// Asks for day bars of a list of sectors.
class QuoterDailyBySectorListRequest final : public ProtocalBaseData
{
public:
    // Has to differ from the number of every other registered class, because registering a number
    // again replaces the earlier factory.
    static constexpr std::uint16_t kProtocolNum = 0x3003;

    class ClazzQuoterDailyBySectorListRequest final : public ProtocalClazz<QuoterDailyBySectorListRequest>
    {
    public:
        static ClazzQuoterDailyBySectorListRequest *instance();
    };

    QuoterDailyBySectorListRequest();

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    QuoterDailyParam param;
    int requestId = 0;
};

} // namespace protocal
} // namespace net
