/*
 * Turns an intraday series request into payload bytes and back, and hands a received one to its
 * handler. The series selection comes first and requestId last, and write and read must agree on
 * that order because fields are told apart by position alone. dispatch reaches the handler through
 * a run-time cast.
 */
#include "protocol/QuoterStocklyRequest.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterStocklyRequest::ClazzQuoterStocklyRequest *QuoterStocklyRequest::ClazzQuoterStocklyRequest::instance()
{
    static ClazzQuoterStocklyRequest clazz;
    return &clazz;
}

QuoterStocklyRequest::QuoterStocklyRequest() = default;

ProtocalHelper *QuoterStocklyRequest::clazz() const
{
    return ClazzQuoterStocklyRequest::instance();
}

void QuoterStocklyRequest::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    // The cast gives null for a handler without this interface, which makes dispatch a silent
    // no-op.
    const boost::shared_ptr<IQuoterStocklyRequest> target
        = boost::dynamic_pointer_cast<IQuoterStocklyRequest>(handler);
    if (!target)
        return;
    target->handle(param, requestId, context);
}

std::uint16_t QuoterStocklyRequest::protocolNum() const
{
    return kProtocolNum;
}

int QuoterStocklyRequest::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeRecord(out, pos, param);
    return writeIntField(out, pos, requestId);
}

int QuoterStocklyRequest::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterStocklyRequest message(*this);
    // A failure here is tested only after requestId, so readIntField has to hand a bad position
    // on.
    pos = readRecord(in, pos, message.param);
    pos = readIntField(in, pos, message.requestId);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
