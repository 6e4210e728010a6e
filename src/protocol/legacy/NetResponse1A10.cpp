/*
 * Encodes and decodes NetResponse1A10, three u32 fields and an s8, from a single table.
 */
#include "protocol/legacy/NetResponse1A10.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// write takes the object as const and read does not, but both go through these same descriptors.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A10::field1),
    legacy::u32(&NetResponse1A10::field2),
    legacy::u32(&NetResponse1A10::field3),
    legacy::s8(&NetResponse1A10::field4),
};

} // namespace

int NetResponse1A10::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A10::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
