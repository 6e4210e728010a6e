/*
 * Carries a single request number to and from payload bytes and passes it to a handler that
 * implements IQuoterUnrequest. The message holds nothing but the number, so that alone has to
 * identify what is cancelled.
 */
#include "protocol/QuoterUnrequest.h"

#include "protocol/FieldCodecs.h"

namespace net {
namespace protocal {

QuoterUnrequest::ClazzQuoterUnrequest *QuoterUnrequest::ClazzQuoterUnrequest::instance()
{
    static ClazzQuoterUnrequest clazz;
    return &clazz;
}

QuoterUnrequest::QuoterUnrequest() = default;

ProtocalHelper *QuoterUnrequest::clazz() const
{
    return ClazzQuoterUnrequest::instance();
}

void QuoterUnrequest::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    // Null when the handler lacks the interface; the message is then ignored.
    const boost::shared_ptr<IQuoterUnrequest> target = boost::dynamic_pointer_cast<IQuoterUnrequest>(handler);
    if (!target)
        return;
    target->handle(requestId, context);
}

std::uint16_t QuoterUnrequest::protocolNum() const
{
    return kProtocolNum;
}

int QuoterUnrequest::write(std::vector<unsigned char> &out, int pos) const
{
    return writeIntField(out, pos, requestId);
}

int QuoterUnrequest::read(const std::vector<unsigned char> &in, int pos)
{
    // Fields missing at the end keep their values; a refused payload leaves
    // the whole message as it was.
    QuoterUnrequest message(*this);
    // Reads into the copy, so this object changes only after the position has been found good.
    pos = readIntField(in, pos, message.requestId);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
