/*
 * Moves a parameter record, a checksum text and a request id between payload bytes and a handler.
 * read works on a copy of the message and dispatch hands the fields to an
 * IQuoterDailyBySectorListChecker. The checksum sits between the other two fields on the way out
 * and in, so write and read have to change together.
 */
#include "protocol/QuoterDailyBySectorListChecker.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterDailyBySectorListChecker::ClazzQuoterDailyBySectorListChecker *
QuoterDailyBySectorListChecker::ClazzQuoterDailyBySectorListChecker::instance()
{
    // Built on the first call and shared from then on; callers get a pointer to a static object
    // and must not delete it.
    static ClazzQuoterDailyBySectorListChecker clazz;
    return &clazz;
}

QuoterDailyBySectorListChecker::QuoterDailyBySectorListChecker() = default;

ProtocalHelper *QuoterDailyBySectorListChecker::clazz() const
{
    return ClazzQuoterDailyBySectorListChecker::instance();
}

void QuoterDailyBySectorListChecker::dispatch(const IBaseHandlePtr &handler, const HandleContext &context,
                                              int)
{
    const boost::shared_ptr<IQuoterDailyBySectorListChecker> target
        = boost::dynamic_pointer_cast<IQuoterDailyBySectorListChecker>(handler);
    if (!target)
        return;
    target->handle(param, checksum, requestId, context);
}

std::uint16_t QuoterDailyBySectorListChecker::protocolNum() const
{
    return kProtocolNum;
}

int QuoterDailyBySectorListChecker::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeRecord(out, pos, param);
    pos = writeTextField(out, pos, checksum);
    return writeIntField(out, pos, requestId);
}

int QuoterDailyBySectorListChecker::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterDailyBySectorListChecker message(*this);
    pos = readRecord(in, pos, message.param);
    pos = readTextField(in, pos, message.checksum);
    pos = readIntField(in, pos, message.requestId);
    // One test covers all three reads, provided that each reader hands a kBadPosition it is given
    // on to the next.
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
