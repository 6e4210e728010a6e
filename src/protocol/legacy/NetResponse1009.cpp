/*
 * Encodes and decodes NetResponse1009 through a six-entry table shared by write and read.
 */
#include "protocol/legacy/NetResponse1009.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The first three entries match those of NetResponse1009B in kind and order, and three more
// follow, so the reader must know in advance which of the two forms it holds.
constexpr std::tuple kFields {
    legacy::s8(&NetResponse1009::field1),  legacy::u32(&NetResponse1009::field2),
    legacy::u8(&NetResponse1009::field3),  legacy::s8(&NetResponse1009::field4),
    legacy::u32(&NetResponse1009::field5), legacy::u32(&NetResponse1009::field6),
};

} // namespace

int NetResponse1009::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1009::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
