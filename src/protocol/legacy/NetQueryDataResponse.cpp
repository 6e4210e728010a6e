/*
 * Converts the answer to a query to and from a byte buffer. Its first six fields use the same
 * codecs in the same order as NetQueryData, and a byte block follows them. One table serves both
 * write and read.
 */
#include "protocol/legacy/NetQueryDataResponse.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// If the leading six entries are meant to stay parallel to NetQueryData, change both tables
// together; field7 is the only entry here with the b32 codec.
constexpr std::tuple kFields {
    legacy::u32(&NetQueryDataResponse::field1), legacy::s32(&NetQueryDataResponse::field2),
    legacy::s32(&NetQueryDataResponse::field3), legacy::u32(&NetQueryDataResponse::field4),
    legacy::u32(&NetQueryDataResponse::field5), legacy::u32(&NetQueryDataResponse::field6),
    legacy::b32(&NetQueryDataResponse::field7),
};

} // namespace

// Copies the byte block as well as the strings, so the caller's vector can be changed or freed
// afterwards.
NetQueryDataResponse::NetQueryDataResponse(std::int32_t field1, const std::string &field2,
                                           const std::string &field3, std::int32_t field4,
                                           std::int32_t field5, std::int32_t field6,
                                           const std::vector<unsigned char> &field7)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
    , field6(field6)
    , field7(field7)
{
}

int NetQueryDataResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetQueryDataResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
