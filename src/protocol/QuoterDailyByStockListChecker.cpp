/*
 * Converts a parameter record, a checksum text and a request id to payload bytes and back, and
 * passes them to an IQuoterDailyByStockListChecker. A message is filled by read first and
 * dispatched afterwards; dispatch does not check whether read succeeded, so the caller has to look
 * at the position it returned.
 */
#include "protocol/QuoterDailyByStockListChecker.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterDailyByStockListChecker::ClazzQuoterDailyByStockListChecker *
QuoterDailyByStockListChecker::ClazzQuoterDailyByStockListChecker::instance()
{
    static ClazzQuoterDailyByStockListChecker clazz;
    return &clazz;
}

QuoterDailyByStockListChecker::QuoterDailyByStockListChecker() = default;

ProtocalHelper *QuoterDailyByStockListChecker::clazz() const
{
    return ClazzQuoterDailyByStockListChecker::instance();
}

void QuoterDailyByStockListChecker::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    // This is a cast across to an interface unrelated to the handler's static type; it gives null
    // for a null handler too.
    const boost::shared_ptr<IQuoterDailyByStockListChecker> target
        = boost::dynamic_pointer_cast<IQuoterDailyByStockListChecker>(handler);
    if (!target)
        return;
    target->handle(param, checksum, requestId, context);
}

std::uint16_t QuoterDailyByStockListChecker::protocolNum() const
{
    return kProtocolNum;
}

int QuoterDailyByStockListChecker::write(std::vector<unsigned char> &out, int pos) const
{
    // read expects exactly this order. Moving the checksum behind the id would make it take the
    // text's bytes for a number.
    pos = writeRecord(out, pos, param);
    pos = writeTextField(out, pos, checksum);
    return writeIntField(out, pos, requestId);
}

int QuoterDailyByStockListChecker::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterDailyByStockListChecker message(*this);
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
