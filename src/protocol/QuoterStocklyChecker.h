/*
 * Declares a message that pairs an intraday series selection with a checksum, and the interface
 * that receives it. A handler implements the interface, and the message's dispatch calls it with
 * the message's own fields.
 */
#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"
#include "protocol/QuoterParams.h"

namespace net {
namespace protocal {

// The handler side of QuoterStocklyChecker.
class IQuoterStocklyChecker
{
public:
    virtual ~IQuoterStocklyChecker() = default;
    // The references point into the message being dispatched, so copy what must outlive the call;
    // context is taken by value.
    virtual void handle(const QuoterStocklyParam &param, const std::string &checksum, int requestId,
                        HandleContext context)
        = 0;
};

// Offers the checksum of cached intraday data for the server to compare.
class QuoterStocklyChecker final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x3021;

    class ClazzQuoterStocklyChecker final : public ProtocalClazz<QuoterStocklyChecker>
    {
    public:
        static ClazzQuoterStocklyChecker *instance();
    };

    QuoterStocklyChecker();

    ProtocalHelper *clazz() const override;
    // The tag is ignored here, as handle has no parameter for it.
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    QuoterStocklyParam param;
    std::string checksum;
    int requestId = 0;
};

} // namespace protocal
} // namespace net
