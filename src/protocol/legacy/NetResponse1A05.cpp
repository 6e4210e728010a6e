/*
 * Encodes and decodes NetResponse1A05, two u32 fields and one s8, through a table common to both
 * directions.
 */
#include "protocol/legacy/NetResponse1A05.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// A new member reaches the payload only once it has an entry here.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A05::field1),
    legacy::u32(&NetResponse1A05::field2),
    legacy::s8(&NetResponse1A05::field3),
};

} // namespace

int NetResponse1A05::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A05::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
