/*
 * Encodes and decodes request 0x0A11 through one table that write and read share.
 */
#include "protocol/legacy/NetRequest0A11.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Three s8 entries stand together; exchanging two of them compiles and swaps their texts. A single
// u8 entry comes last.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0A11::field1), legacy::u32(&NetRequest0A11::field2),
    legacy::s8(&NetRequest0A11::field3),  legacy::s8(&NetRequest0A11::field4),
    legacy::s8(&NetRequest0A11::field5),  legacy::u32(&NetRequest0A11::field6),
    legacy::u8(&NetRequest0A11::field7),
};

} // namespace

int NetRequest0A11::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A11::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
