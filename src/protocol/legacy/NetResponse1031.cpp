/*
 * Encodes and decodes response 0x1031 from one table shared by both directions.
 */
#include "protocol/legacy/NetResponse1031.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// field1 and field3 are both strings but use different descriptors, s8 and s32, so each must keep
// its own.
constexpr std::tuple kFields {
    legacy::s8(&NetResponse1031::field1),
    legacy::u32(&NetResponse1031::field2),
    legacy::s32(&NetResponse1031::field3),
};

} // namespace

int NetResponse1031::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1031::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
