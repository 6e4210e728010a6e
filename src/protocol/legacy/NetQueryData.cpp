/*
 * Converts the query to and from a byte buffer. Both directions run the shared legacy helpers over
 * one table of member pointers, so a change to the table alters write and read together.
 */
#include "protocol/legacy/NetQueryData.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The two strings use the s32 codec, not the s8 one that several of the numbered requests use for
// theirs.
constexpr std::tuple kFields {
    legacy::u32(&NetQueryData::field1), legacy::s32(&NetQueryData::field2),
    legacy::s32(&NetQueryData::field3), legacy::u32(&NetQueryData::field4),
    legacy::u32(&NetQueryData::field5), legacy::u32(&NetQueryData::field6),
};

} // namespace

// In each initialiser the outer name is the member and the inner one the parameter; the strings
// are copied.
NetQueryData::NetQueryData(std::int32_t field1, const std::string &field2, const std::string &field3,
                           std::int32_t field4, std::int32_t field5, std::int32_t field6)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
    , field6(field6)
{
}

int NetQueryData::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetQueryData::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
