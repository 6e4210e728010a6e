/*
 * Writes a parameter record followed by a request id, reads them back in that order, and hands
 * them to a handler that implements IQuoterDailyByStockListRequest. The static factory object
 * returned by clazz stands for the class, while the fields belong to each message.
 */
#include "protocol/QuoterDailyByStockListRequest.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterDailyByStockListRequest::ClazzQuoterDailyByStockListRequest *
QuoterDailyByStockListRequest::ClazzQuoterDailyByStockListRequest::instance()
{
    // Initialisation of a local static is thread-safe in C++11, so the first calls may come from
    // several threads.
    static ClazzQuoterDailyByStockListRequest clazz;
    return &clazz;
}

QuoterDailyByStockListRequest::QuoterDailyByStockListRequest() = default;

ProtocalHelper *QuoterDailyByStockListRequest::clazz() const
{
    return ClazzQuoterDailyByStockListRequest::instance();
}

void QuoterDailyByStockListRequest::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    const boost::shared_ptr<IQuoterDailyByStockListRequest> target
        = boost::dynamic_pointer_cast<IQuoterDailyByStockListRequest>(handler);
    if (!target)
        return;
    target->handle(param, requestId, context);
}

std::uint16_t QuoterDailyByStockListRequest::protocolNum() const
{
    return kProtocolNum;
}

int QuoterDailyByStockListRequest::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeRecord(out, pos, param);
    return writeIntField(out, pos, requestId);
}

int QuoterDailyByStockListRequest::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterDailyByStockListRequest message(*this);
    pos = readRecord(in, pos, message.param);
    pos = readIntField(in, pos, message.requestId);
    // A bad position from the record must survive the reading of the id to be noticed here; the
    // readers are relied on for that.
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
