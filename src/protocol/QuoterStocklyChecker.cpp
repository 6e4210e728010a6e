/*
 * Turns an intraday checksum message into payload bytes and back, and hands a received one to its
 * handler. The payload has no field names, so write and read must go through param, checksum and
 * requestId in the same order. dispatch looks up the handler interface at run time and passes the
 * fields on.
 */
#include "protocol/QuoterStocklyChecker.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterStocklyChecker::ClazzQuoterStocklyChecker *QuoterStocklyChecker::ClazzQuoterStocklyChecker::instance()
{
    static ClazzQuoterStocklyChecker clazz;
    return &clazz;
}

QuoterStocklyChecker::QuoterStocklyChecker() = default;

ProtocalHelper *QuoterStocklyChecker::clazz() const
{
    return ClazzQuoterStocklyChecker::instance();
}

void QuoterStocklyChecker::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    // A handler that does not implement IQuoterStocklyChecker casts to null, and the message is
    // then dropped without a report.
    const boost::shared_ptr<IQuoterStocklyChecker> target
        = boost::dynamic_pointer_cast<IQuoterStocklyChecker>(handler);
    if (!target)
        return;
    target->handle(param, checksum, requestId, context);
}

std::uint16_t QuoterStocklyChecker::protocolNum() const
{
    return kProtocolNum;
}

int QuoterStocklyChecker::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeRecord(out, pos, param);
    pos = writeTextField(out, pos, checksum);
    return writeIntField(out, pos, requestId);
}

int QuoterStocklyChecker::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterStocklyChecker message(*this);
    // The one test after the last field relies on each reader passing on a kBadPosition it is
    // given.
    pos = readRecord(in, pos, message.param);
    pos = readTextField(in, pos, message.checksum);
    pos = readIntField(in, pos, message.requestId);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
