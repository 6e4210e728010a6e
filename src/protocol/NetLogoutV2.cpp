#include "protocol/NetLogoutV2.h"

#include "protocol/BytePrimitives.h"

namespace net {
namespace protocal {

NetLogoutV2::ClazzNetLogoutV2 *NetLogoutV2::ClazzNetLogoutV2::instance()
{
    static ClazzNetLogoutV2 clazz;
    return &clazz;
}

NetLogoutV2::NetLogoutV2() = default;

NetLogoutV2::NetLogoutV2(const std::string &account)
    : account(account)
{
}

ProtocalHelper *NetLogoutV2::clazz() const
{
    return ClazzNetLogoutV2::instance();
}

void NetLogoutV2::dispatch(const IBaseHandlePtr &handler, const HandleContext &context, int)
{
    const boost::shared_ptr<ILogout> target = boost::dynamic_pointer_cast<ILogout>(handler);
    if (!target)
        return;
    target->handle(account, context);
}

std::uint16_t NetLogoutV2::protocolNum() const
{
    return kProtocolNum;
}

int NetLogoutV2::write(std::vector<unsigned char> &out, int pos) const
{
    pos = writeString(out, pos, account);
    // The payload ends the vector, as with the quote messages.
    if (pos >= 0)
        out.resize(static_cast<std::size_t>(pos));
    return pos;
}

int NetLogoutV2::read(const std::vector<unsigned char> &in, int pos)
{
    // Every field must be there; a refused payload leaves the message as it was.
    NetLogoutV2 message;
    pos = readString(in, pos, message.account);
    if (pos == kBadPosition)
        return kBadPosition;
    *this = message;
    return pos;
}

} // namespace protocal
} // namespace net
