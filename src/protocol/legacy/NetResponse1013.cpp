/*
 * Encodes and decodes response 0x1013, whose whole payload is one s8 field.
 */
#include "protocol/legacy/NetResponse1013.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Still a tuple, though with one entry, so the same helpers apply without a special case.
constexpr std::tuple kFields {
    legacy::s8(&NetResponse1013::field1),
};

} // namespace

int NetResponse1013::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1013::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
