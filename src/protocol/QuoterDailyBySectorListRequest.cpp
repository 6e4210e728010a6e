/*
 * Turns a parameter record and a request id into payload bytes and back, and delivers them to a
 * handler that implements IQuoterDailyBySectorListRequest. Its write and read make the same calls
 * as those of QuoterDailyByStockListRequest, so the type number, not the payload, tells the two
 * requests apart.
 */
#include "protocol/QuoterDailyBySectorListRequest.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterDailyBySectorListRequest::ClazzQuoterDailyBySectorListRequest *
QuoterDailyBySectorListRequest::ClazzQuoterDailyBySectorListRequest::instance()
{
    static ClazzQuoterDailyBySectorListRequest clazz;
    return &clazz;
}

QuoterDailyBySectorListRequest::QuoterDailyBySectorListRequest() = default;

ProtocalHelper *QuoterDailyBySectorListRequest::clazz() const
{
    return ClazzQuoterDailyBySectorListRequest::instance();
}

void QuoterDailyBySectorListRequest::dispatch(const IBaseHandlePtr &handler, const HandleContext &context,
                                              int)
{
    // The cast result shares ownership, so the handler stays alive during the call. A handler of
    // another kind yields null and the request goes unanswered here.
    const boost::shared_ptr<IQuoterDailyBySectorListRequest> target
        = boost::dynamic_pointer_cast<IQuoterDailyBySectorListRequest>(handler);
    if (!target)
        return;
    target->handle(param, requestId, context);
}

std::uint16_t QuoterDailyBySectorListRequest::protocolNum() const
{
    return kProtocolNum;
}

int QuoterDailyBySectorListRequest::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeRecord(out, pos, param);
    return writeIntField(out, pos, requestId);
}

int QuoterDailyBySectorListRequest::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterDailyBySectorListRequest message(*this);
    pos = readRecord(in, pos, message.param);
    pos = readIntField(in, pos, message.requestId);
    // Returning before the assignment is what leaves the fields of this message untouched after a
    // bad payload.
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
