/*
 * Declares a request of a key-frame record and an id, and the interface that a handler must
 * implement to be given them.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"
#include "protocol/QuoterParams.h"

namespace net {
namespace protocal {

// The handler side of QuoterKeyFrameRequest.
class IQuoterKeyFrameRequest
{
public:
    virtual ~IQuoterKeyFrameRequest() = default;
    virtual void handle(const QuoterKeyFrameParam &param, int requestId, HandleContext context) = 0;
};

// Key-frame request; a new one carries requestId -1.
class QuoterKeyFrameRequest final : public ProtocalBaseData
{
public:
    // Must stay unique among the registered classes, since the registry holds one factory for each
    // number.
    static constexpr std::uint16_t kProtocolNum = 0x3004;

    class ClazzQuoterKeyFrameRequest final : public ProtocalClazz<QuoterKeyFrameRequest>
    {
    public:
        static ClazzQuoterKeyFrameRequest *instance();
    };

    QuoterKeyFrameRequest();

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    QuoterKeyFrameParam param;
    // The -1 lets an id that was never set be told from an id of 0.
    int requestId = -1;
};

} // namespace protocal
} // namespace net
