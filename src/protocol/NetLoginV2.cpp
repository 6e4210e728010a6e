/*
 * Turns a login into payload bytes and back, and hands its fields to a handler that takes logins.
 * The payload holds account, password and version in that order, so write and read must change
 * together. Both pass one position from field to field, and read replaces the message only after
 * the last field was taken.
 */
#include "protocol/NetLoginV2.h"

#include "protocol/BytePrimitives.h"

namespace net {
namespace protocal {

NetLoginV2::ClazzNetLoginV2 *NetLoginV2::ClazzNetLoginV2::instance()
{
    static ClazzNetLoginV2 clazz;
    return &clazz;
}

NetLoginV2::NetLoginV2() = default;

NetLoginV2::NetLoginV2(const std::string &account, const std::string &password, const int &version)
    : account(account)
    , password(password)
    , version(version)
{
}

ProtocalHelper *NetLoginV2::clazz() const
{
    return ClazzNetLoginV2::instance();
}

void NetLoginV2::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    // A handler that does not implement ILogin gives null here, and the message is passed over
    // silently.
    const boost::shared_ptr<ILogin> target = boost::dynamic_pointer_cast<ILogin>(handler);
    if (!target)
        return;
    target->handle(account, password, version, context);
}

std::uint16_t NetLoginV2::protocolNum() const
{
    return kProtocolNum;
}

int NetLoginV2::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeString(out, pos, account);
    pos = writeString(out, pos, password);
    pos = writeInt32BE(out, pos, static_cast<std::uint32_t>(version));
    // The payload ends the vector, as with the quote messages.
    if (pos >= 0)
        out.resize(static_cast<std::size_t>(pos));
    return pos;
}

int NetLoginV2::read(const std::vector<unsigned char> &in, int pos)
{
    // Every field must be there; a refused payload leaves the message as it was.
    NetLoginV2 message;
    pos = readString(in, pos, message.account);
    pos = readString(in, pos, message.password);
    // The one check below covers all three fields, so it relies on the helpers passing
    // kBadPosition on.
    pos = readInt32BE(in, pos, message.version);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
