/*
 * Encodes and decodes a message that carries a single number, field1.
 */
#include "protocol/legacy/NetSeqID.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Only field1 is listed; the type number 0x0007 comes from protocolNum and is not part of this
// table.
constexpr std::tuple kFields {
    legacy::u32(&NetSeqID::field1),
};

} // namespace

NetSeqID::NetSeqID(std::int32_t field1)
    : field1(field1)
{
}

int NetSeqID::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetSeqID::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
