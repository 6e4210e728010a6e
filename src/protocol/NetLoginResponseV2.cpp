/*
 * Carries a login answer of two texts and three integers between payload bytes and a handler. read
 * decodes into a temporary and takes it over only when complete; dispatch then passes the fields
 * to a handler that implements ILoginResponse.
 */
#include "protocol/NetLoginResponseV2.h"

#include "protocol/BytePrimitives.h"

namespace net {
namespace protocal {

NetLoginResponseV2::ClazzNetLoginResponseV2 *NetLoginResponseV2::ClazzNetLoginResponseV2::instance()
{
    // One object serves all messages of this type and lives until the program ends, so the pointer
    // is never owned by the caller.
    static ClazzNetLoginResponseV2 clazz;
    return &clazz;
}

NetLoginResponseV2::NetLoginResponseV2() = default;

NetLoginResponseV2::NetLoginResponseV2(const std::string &text1, const std::string &text2, const int &result,
                                       const int &value1, const int &value2)
    : text1(text1)
    , text2(text2)
    , result(result)
    , value1(value1)
    , value2(value2)
{
}

ProtocalHelper *NetLoginResponseV2::clazz() const
{
    return ClazzNetLoginResponseV2::instance();
}

// The tag is left unnamed because ILoginResponse::handle has no parameter for it.
void NetLoginResponseV2::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    const boost::shared_ptr<ILoginResponse> target = boost::dynamic_pointer_cast<ILoginResponse>(handler);
    // The cast gives null for a null handler as well as for one of another kind; both are ignored.
    if (!target)
        return;
    target->handle(text1, text2, result, value1, value2, context);
}

std::uint16_t NetLoginResponseV2::protocolNum() const
{
    return kProtocolNum;
}

int NetLoginResponseV2::write(std::vector<unsigned char> &out, int pos) const
{
    // This order is the layout that read expects. With empty texts the payload is 20 bytes: two
    // lengths and three integers.
    pos = writeString(out, pos, text1);
    pos = writeString(out, pos, text2);
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(result));
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(value1));
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(value2));
    // The payload ends the vector, as with the quote messages.
    if (pos >= 0)
        out.resize(static_cast<std::size_t>(pos));
    return pos;
}

int NetLoginResponseV2::read(const std::vector<unsigned char> &in, int pos)
{
    // Every field must be there; a refused payload leaves the message as it was.
    NetLoginResponseV2 message;
    pos = readString(in, pos, message.text1);
    pos = readString(in, pos, message.text2);
    pos = readInt32BE(in, pos, message.result);
    pos = readInt32BE(in, pos, message.value1);
    pos = readInt32BE(in, pos, message.value2);
    // Checking once suffices, as a failed read makes the following ones fail too.
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
