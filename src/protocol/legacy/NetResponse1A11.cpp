/*
 * Encodes and decodes NetResponse1A11 through a table shared by both directions.
 */
#include "protocol/legacy/NetResponse1A11.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The first four entries match those of NetResponse1A10 in kind; field5 follows the s8 entry, so
// its offset depends on how long that one is.
constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A11::field1), legacy::u32(&NetResponse1A11::field2),
    legacy::u32(&NetResponse1A11::field3), legacy::s8(&NetResponse1A11::field4),
    legacy::u32(&NetResponse1A11::field5),
};

} // namespace

int NetResponse1A11::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1A11::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
