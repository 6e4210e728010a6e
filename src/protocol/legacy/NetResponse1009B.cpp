/*
 * Encodes and decodes the shorter of the two 0x1009 forms from a three-entry table.
 */
#include "protocol/legacy/NetResponse1009B.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::s8(&NetResponse1009B::field1),
    legacy::u32(&NetResponse1009B::field2),
    legacy::u8(&NetResponse1009B::field3),
};

} // namespace

int NetResponse1009B::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

// The caller picks this form before reading; a NetResponse1009 payload begins with the same three
// kinds of field.
int NetResponse1009B::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
