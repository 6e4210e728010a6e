/*
 * Carries a code and a text between payload bytes and a handler. read fills the message, and
 * dispatch then hands its fields to a handler that implements IKickoutResponse. The payload is the
 * 32-bit code followed by the length-prefixed text.
 */
#include "protocol/KickOutResponse.h"

#include "protocol/BytePrimitives.h"

namespace net {
namespace protocal {

KickOutResponse::ClazzKickOutResponse *KickOutResponse::ClazzKickOutResponse::instance()
{
    // Built on the first call and shared by all messages; callers must not delete it.
    static ClazzKickOutResponse clazz;
    return &clazz;
}

KickOutResponse::KickOutResponse() = default;

KickOutResponse::KickOutResponse(const int &code, const std::string &text)
    : code(code)
    , text(text)
{
}

ProtocalHelper *KickOutResponse::clazz() const
{
    return ClazzKickOutResponse::instance();
}

void KickOutResponse::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag)
{
    const boost::shared_ptr<IKickoutResponse> target = boost::dynamic_pointer_cast<IKickoutResponse>(handler);
    // A null handler, or one without this interface, ends here and the message is dropped
    // silently.
    if (!target)
        return;
    target->handle(code, text, tag, context);
}

std::uint16_t KickOutResponse::protocolNum() const
{
    return kProtocolNum;
}

int KickOutResponse::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(code));
    pos = writeString(out, pos, text);
    // The payload ends the vector, as with the quote messages.
    if (pos >= 0)
        out.resize(static_cast<std::size_t>(pos));
    return pos;
}

int KickOutResponse::read(const std::vector<unsigned char> &in, int pos)
{
    // Every field must be there; a refused payload leaves the message as it was.
    KickOutResponse message;
    pos = readInt32BE(in, pos, message.code);
    // A length of 0 leaves the target alone, so the fresh message is what makes an empty text
    // replace an old one.
    pos = readString(in, pos, message.text);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
