/*
 * Writes and reads two counted texts followed by a 32-bit number, with one field list for both
 * directions.
 */
#include "protocol/legacy/NetLoginResponse.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The order here is the wire order. With texts of 2 and 3 bytes, field3 starts 13 bytes after pos.
constexpr std::tuple kFields {
    legacy::s32(&NetLoginResponse::field1),
    legacy::s32(&NetLoginResponse::field2),
    legacy::u32(&NetLoginResponse::field3),
};

} // namespace

NetLoginResponse::NetLoginResponse(const std::string &field1, const std::string &field2, std::int32_t field3)
    : field1(field1)
    , field2(field2)
    , field3(field3)
{
}

int NetLoginResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetLoginResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
