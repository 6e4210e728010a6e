/*
 * Turns a request for a service address into payload bytes and back, and hands a received one to
 * its handler. The payload is three strings followed by a number, and write and read must keep
 * that order because nothing in it names a field. read replaces the message only when the whole
 * payload has been accepted.
 */
#include "protocol/ServerAddressRequest.h"

#include "protocol/BytePrimitives.h"

namespace net {
namespace protocal {

ServerAddressRequest::ClazzServerAddressRequest *ServerAddressRequest::ClazzServerAddressRequest::instance()
{
    static ClazzServerAddressRequest clazz;
    return &clazz;
}

ServerAddressRequest::ServerAddressRequest() = default;

ServerAddressRequest::ServerAddressRequest(const std::string &name, const std::string &text2,
                                           const std::string &text3, const int &number)
    : name(name)
    , text2(text2)
    , text3(text3)
    , number(number)
{
}

ProtocalHelper *ServerAddressRequest::clazz() const
{
    return ClazzServerAddressRequest::instance();
}

void ServerAddressRequest::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int tag)
{
    // Null when the handler does not implement IServerAddressRequest; nothing is called then and
    // nothing is reported.
    const boost::shared_ptr<IServerAddressRequest> target
        = boost::dynamic_pointer_cast<IServerAddressRequest>(handler);
    if (!target)
        return;
    target->handle(name, text2, text3, number, tag, context);
}

std::uint16_t ServerAddressRequest::protocolNum() const
{
    return kProtocolNum;
}

int ServerAddressRequest::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeString(out, pos, name);
    pos = writeString(out, pos, text2);
    pos = writeString(out, pos, text3);
    // A negative number keeps its bits through the cast: -2 is written as 0xFFFFFFFE. The resize
    // below also cuts off bytes that a reused vector held beyond this payload.
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(number));
    // The payload ends the vector, as with the quote messages.
    if (pos >= 0)
        out.resize(static_cast<std::size_t>(pos));
    return pos;
}

int ServerAddressRequest::read(const std::vector<unsigned char> &in, int pos)
{
    // Every field must be there; a refused payload leaves the message as it was.
    ServerAddressRequest message;
    // The results are chained and tested once at the end, so each reader must pass on a bad
    // position it receives.
    pos = readString(in, pos, message.name);
    pos = readString(in, pos, message.text2);
    pos = readString(in, pos, message.text3);
    pos = readInt32BE(in, pos, message.number);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
