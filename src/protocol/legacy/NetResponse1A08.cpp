/*
 * Encodes and decodes NetResponse1A08 from one table for both directions.
 */
#include "protocol/legacy/NetResponse1A08.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// field4 is the single u8 among u32 entries; it sits before field5, so changing its descriptor
// would also move field5.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A08::field1), legacy::u32(&NetResponse1A08::field2),
    legacy::u32(&NetResponse1A08::field3), legacy::u8(&NetResponse1A08::field4),
    legacy::u32(&NetResponse1A08::field5),
};

} // namespace

int NetResponse1A08::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A08::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
