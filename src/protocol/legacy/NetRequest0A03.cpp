/*
 * Encodes and decodes request 0x0A03, two numbers and then a string, from one table shared by both
 * directions.
 */
#include "protocol/legacy/NetRequest0A03.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// NetRequest0A14 has the same codec sequence in its own table.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A03::field1),
    legacy::u32(&NetRequest0A03::field2),
    legacy::s8(&NetRequest0A03::field3),
};

} // namespace

int NetRequest0A03::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A03::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
