/*
 * Moves a key-frame parameter record and a request id between payload bytes and a handler that
 * implements IQuoterKeyFrameRequest. read and write use the same field order, and dispatch
 * delivers whatever the message holds at that moment.
 */
#include "protocol/QuoterKeyFrameRequest.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterKeyFrameRequest::ClazzQuoterKeyFrameRequest *
QuoterKeyFrameRequest::ClazzQuoterKeyFrameRequest::instance()
{
    static ClazzQuoterKeyFrameRequest clazz;
    return &clazz;
}

QuoterKeyFrameRequest::QuoterKeyFrameRequest() = default;

ProtocalHelper *QuoterKeyFrameRequest::clazz() const
{
    return ClazzQuoterKeyFrameRequest::instance();
}

void QuoterKeyFrameRequest::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    const boost::shared_ptr<IQuoterKeyFrameRequest> target
        = boost::dynamic_pointer_cast<IQuoterKeyFrameRequest>(handler);
    // Other kinds of handler are passed over without a log line or an error.
    if (!target)
        return;
    target->handle(param, requestId, context);
}

std::uint16_t QuoterKeyFrameRequest::protocolNum() const
{
    return kProtocolNum;
}

int QuoterKeyFrameRequest::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeRecord(out, pos, param);
    return writeIntField(out, pos, requestId);
}

int QuoterKeyFrameRequest::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterKeyFrameRequest message(*this);
    // The reads go into the copy. If the payload ends after the record, the id keeps the value
    // copied from this message, which is -1 for a new one.
    pos = readRecord(in, pos, message.param);
    pos = readIntField(in, pos, message.requestId);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
