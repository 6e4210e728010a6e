/*
 * Declares a message that carries a checksum beside the parameters and id of a request, and the
 * interface it is dispatched to.
 */
#pragma once

#include <string>
#include <vector>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"
#include "protocol/QuoterParams.h"

namespace net {
namespace protocal {

// The handler side of QuoterDailyByStockListChecker.
class IQuoterDailyByStockListChecker
{
public:
    virtual ~IQuoterDailyByStockListChecker() = default;
    // Both references point into the dispatched message, so they must be copied to be kept beyond
    // the call.
    virtual void handle(const QuoterDailyParam &param, const std::string &checksum, int requestId,
                        HandleContext context)
        = 0;
};

// Offers the checksum of cached day bars of a stock list.
class QuoterDailyByStockListChecker final : public ProtocalBaseData
{
public:
    // Differs from the 0x3002 of QuoterDailyByStockListRequest because the payloads differ: here
    // the checksum stands between the record and the id.
    static constexpr std::uint16_t kProtocolNum = 0x3022;

    class ClazzQuoterDailyByStockListChecker final : public ProtocalClazz<QuoterDailyByStockListChecker>
    {
    public:
        static ClazzQuoterDailyByStockListChecker *instance();
    };

    QuoterDailyByStockListChecker();

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    QuoterDailyParam param;
    std::string checksum;
    // Stays 0 when a new message is read from a payload that ends before the id.
    int requestId = 0;
};

} // namespace protocal
} // namespace net
