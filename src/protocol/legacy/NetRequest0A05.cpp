/*
 * Encodes and decodes request 0x0A05, three fields of one kind, with both directions driven by the
 * same table.
 */
#include "protocol/legacy/NetRequest0A05.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Only position separates the entries, so keep their order fixed.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A05::field1),
    legacy::u32(&NetRequest0A05::field2),
    legacy::u32(&NetRequest0A05::field3),
};

} // namespace

int NetRequest0A05::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A05::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
