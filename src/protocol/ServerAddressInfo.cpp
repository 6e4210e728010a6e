/*
 * Turns a service address message into payload bytes and back, and hands a received one to its
 * handler. Three strings and then the port form the payload, in the same order in write and read.
 * Unlike a message that tolerates missing trailing fields, a short payload is refused as a whole.
 */
#include "protocol/ServerAddressInfo.h"

#include "protocol/BytePrimitives.h"

namespace net {
namespace protocal {

ServerAddressInfo::ClazzServerAddressInfo *ServerAddressInfo::ClazzServerAddressInfo::instance()
{
    static ClazzServerAddressInfo clazz;
    return &clazz;
}

ServerAddressInfo::ServerAddressInfo() = default;

ServerAddressInfo::ServerAddressInfo(const std::string &text1, const std::string &text2,
                                     const std::string &address, const int &port)
    : text1(text1)
    , text2(text2)
    , address(address)
    , port(port)
{
}

ProtocalHelper *ServerAddressInfo::clazz() const
{
    return ClazzServerAddressInfo::instance();
}

void ServerAddressInfo::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag)
{
    // A handler of another type casts to null and the message is dropped.
    const boost::shared_ptr<IServerAddress> target = boost::dynamic_pointer_cast<IServerAddress>(handler);
    if (!target)
        return;
    target->handle(text1, text2, address, port, tag, context);
}

std::uint16_t ServerAddressInfo::protocolNum() const
{
    return kProtocolNum;
}

int ServerAddressInfo::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeString(out, pos, text1);
    pos = writeString(out, pos, text2);
    pos = writeString(out, pos, address);
    // The cast keeps the bit pattern, so a port of -1 is written as 0xFFFFFFFF. The sign test that
    // follows keeps a negative position from becoming a huge size in resize.
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(port));
    // The payload ends the vector, as with the quote messages.
    if (pos >= 0)
        out.resize(static_cast<std::size_t>(pos));
    return pos;
}

int ServerAddressInfo::read(const std::vector<unsigned char> &in, int pos)
{
    // Every field must be there; a refused payload leaves the message as it was.
    ServerAddressInfo message;
    // Reads into a fresh message, not a copy of this one, so no old value can stand in for a
    // field.
    pos = readString(in, pos, message.text1);
    pos = readString(in, pos, message.text2);
    pos = readString(in, pos, message.address);
    pos = readInt32BE(in, pos, message.port);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
