/*
 * Encodes and decodes the 0x1A03 form that has five fields, one of them a text.
 */
#include "protocol/legacy/NetResponse1A03B.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::u32(&NetResponse1A03B::field1), legacy::u32(&NetResponse1A03B::field2),
    legacy::s8(&NetResponse1A03B::field3),  legacy::u32(&NetResponse1A03B::field4),
    legacy::u8(&NetResponse1A03B::field5),
};

} // namespace

int NetResponse1A03B::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

// The other 0x1A03 form, NetResponse1A03, has three numbers only, so the caller must know which
// form arrived before choosing this read.
int NetResponse1A03B::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
