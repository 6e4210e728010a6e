/*
 * Encodes and decodes one text and two numbers from a shared table.
 */
#include "protocol/legacy/NetTextIntPair.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Nothing in this table identifies the struct, so whoever reads it must already know it is there.
constexpr std::tuple kFields {
    legacy::s32(&NetTextIntPair::field1),
    legacy::u32(&NetTextIntPair::field2),
    legacy::u32(&NetTextIntPair::field3),
};

} // namespace

int NetTextIntPair::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetTextIntPair::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
