#pragma once

#include <string>

#include "protocol/ProtocalBaseData.h"
#include "protocol/ProtocalClazz.h"
#include "protocol/QuoterParams.h"

namespace net {
namespace protocal {

// The handler side of QuoterStocklyRequest.
class IQuoterStocklyRequest
{
public:
    virtual ~IQuoterStocklyRequest() = default;
    virtual void handle(const QuoterStocklyParam &param, int requestId, HandleContext context) = 0;
};

// Asks for the intraday series of one stock; with subscribe set the server keeps
// pushing updates under requestId.
class QuoterStocklyRequest final : public ProtocalBaseData
{
public:
    static constexpr std::uint16_t kProtocolNum = 0x3001;

    class ClazzQuoterStocklyRequest final : public ProtocalClazz<QuoterStocklyRequest>
    {
    public:
        static ClazzQuoterStocklyRequest *instance();
    };

    QuoterStocklyRequest();

    ProtocalHelper *clazz() const override;
    void dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag) override;
    std::uint16_t protocolNum() const override;
    int write(std::vector<unsigned char> &out, int pos) const override;
    int read(const std::vector<unsigned char> &in, int pos) override;

    QuoterStocklyParam param;
    int requestId = 0;
};

} // namespace protocal
} // namespace net
