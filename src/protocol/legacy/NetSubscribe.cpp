/*
 * Encodes and decodes NetSubscribe, five fields with two texts among them, from one table.
 */
#include "protocol/legacy/NetSubscribe.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::u32(&NetSubscribe::field1), legacy::s32(&NetSubscribe::field2),
    legacy::s32(&NetSubscribe::field3), legacy::u32(&NetSubscribe::field4),
    legacy::u32(&NetSubscribe::field5),
};

} // namespace

// The two strings are neighbours of one type, as are the last two numbers, so swapped arguments
// compile; pass them in member order.
NetSubscribe::NetSubscribe(std::int32_t field1, const std::string &field2, const std::string &field3,
                           std::int32_t field4, std::int32_t field5)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
{
}

int NetSubscribe::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetSubscribe::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
