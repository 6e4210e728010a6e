/*
 * Encodes and decodes NetUnSubscribe, five fields from one table.
 */
#include "protocol/legacy/NetUnSubscribe.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Matches NetSubscribe entry for entry in kind and order; the tables stay separate because each
// descriptor binds to a member of one struct.
constexpr std::tuple kFields {
    legacy::u32(&NetUnSubscribe::field1), legacy::s32(&NetUnSubscribe::field2),
    legacy::s32(&NetUnSubscribe::field3), legacy::u32(&NetUnSubscribe::field4),
    legacy::u32(&NetUnSubscribe::field5),
};

} // namespace

// Two strings and then two integers in a row: the compiler accepts them swapped, so keep to the
// member order.
NetUnSubscribe::NetUnSubscribe(std::int32_t field1, const std::string &field2, const std::string &field3,
                               std::int32_t field4, std::int32_t field5)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
{
}

int NetUnSubscribe::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetUnSubscribe::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
