/*
 * Carries an int and a byte between payload bytes and a handler. read fills the message, and
 * dispatch then passes the fields to a handler that implements IQuoterCheckResponse. write puts
 * the fields out in the order in which read takes them, so a change to one needs the same change
 * in the other.
 */
#include "protocol/QuoterCheckResponse.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterCheckResponse::ClazzQuoterCheckResponse *QuoterCheckResponse::ClazzQuoterCheckResponse::instance()
{
    static ClazzQuoterCheckResponse clazz;
    return &clazz;
}

QuoterCheckResponse::QuoterCheckResponse() = default;

ProtocalHelper *QuoterCheckResponse::clazz() const
{
    return ClazzQuoterCheckResponse::instance();
}

void QuoterCheckResponse::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    // A null handler, or one that lacks this interface, gives a null target, and the message is
    // then dropped silently.
    const boost::shared_ptr<IQuoterCheckResponse> target
        = boost::dynamic_pointer_cast<IQuoterCheckResponse>(handler);
    if (!target)
        return;
    target->handle(value, flag, context);
}

std::uint16_t QuoterCheckResponse::protocolNum() const
{
    return kProtocolNum;
}

int QuoterCheckResponse::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeIntField(out, pos, value);
    return writeByteField(out, pos, flag);
}

int QuoterCheckResponse::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterCheckResponse message(*this);
    pos = readIntField(in, pos, message.value);
    pos = readByteField(in, pos, message.flag);
    // Only the last position is tested, which relies on the field readers passing kBadPosition on.
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
