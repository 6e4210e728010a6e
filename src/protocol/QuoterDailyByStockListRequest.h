/*
 * Declares a request of a parameter record and an id, and the separate interface through which a
 * handler receives them.
 */
#pragma once

#include <string>
#include <vector>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"
#include "protocol/QuoterParams.h"

namespace net {
namespace protocal {

// The handler side of QuoterDailyByStockListRequest.
class IQuoterDailyByStockListRequest
{
public:
    virtual ~IQuoterDailyByStockListRequest() = default;
    // The id is handed over with the parameters, so a handler can tie its answer to the request.
    // param is a reference to the message's field and is not a copy.
    virtual void handle(const QuoterDailyParam &param, int requestId, HandleContext context) = 0;
};

// Asks for day bars of a list of stocks.
class QuoterDailyByStockListRequest final : public ProtocalBaseData
{
public:
    // Returned by protocolNum and so used as the registry key; sender and receiver must agree on
    // it.
    static constexpr std::uint16_t kProtocolNum = 0x3002;

    class ClazzQuoterDailyByStockListRequest final : public ProtocalClazz<QuoterDailyByStockListRequest>
    {
    public:
        static ClazzQuoterDailyByStockListRequest *instance();
    };

    QuoterDailyByStockListRequest();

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
