/*
 * Encodes and decodes a request that consists of a single number.
 */
#include "protocol/legacy/NetRequest0016.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Even one field goes through a tuple, because the helpers are given a table of fields.
constexpr std::tuple kFields {
    legacy::u32(&NetRequest0016::field1),
};

} // namespace

int NetRequest0016::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0016::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
