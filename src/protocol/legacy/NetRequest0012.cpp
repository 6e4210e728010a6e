/*
 * Encodes and decodes request 0x0012 through the shared helpers and one field table, so both
 * directions follow the same layout.
 */
#include "protocol/legacy/NetRequest0012.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The codec sequence equals that of NetRequest0008, but the tables are separate, and a change to
// one does not reach the other.
constexpr std::tuple kFields {
    legacy::s8(&NetRequest0012::field1),  legacy::s8(&NetRequest0012::field2),
    legacy::u8(&NetRequest0012::field3),  legacy::u32(&NetRequest0012::field4),
    legacy::u16(&NetRequest0012::field5), legacy::u8(&NetRequest0012::field6),
    legacy::u32(&NetRequest0012::field7), legacy::u32(&NetRequest0012::field8),
};

} // namespace

int NetRequest0012::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0012::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
