/*
 * Encodes and decodes response 0x1004, a number and two texts, through one table for both
 * directions.
 */
#include "protocol/legacy/NetUnSubscribeResponse.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Both texts use s32; field3 follows field2 directly, so its offset depends on the length of
// field2.
constexpr std::tuple kFields {
    legacy::u32(&NetUnSubscribeResponse::field1),
    legacy::s32(&NetUnSubscribeResponse::field2),
    legacy::s32(&NetUnSubscribeResponse::field3),
};

} // namespace

// Copies both strings, so the message does not refer to the caller's objects afterwards.
NetUnSubscribeResponse::NetUnSubscribeResponse(std::int32_t field1, const std::string &field2,
                                               const std::string &field3)
    : field1(field1)
    , field2(field2)
    , field3(field3)
{
}

int NetUnSubscribeResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetUnSubscribeResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
