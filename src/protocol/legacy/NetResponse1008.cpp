/*
 * Turns a NetResponse1008 into bytes and back, with one table of four descriptors serving both
 * directions.
 */
#include "protocol/legacy/NetResponse1008.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// A member added to the struct stays out of the payload until it gets an entry here.
constexpr std::tuple kFields {
    legacy::s8(&NetResponse1008::field1),
    legacy::u32(&NetResponse1008::field2),
    legacy::u8(&NetResponse1008::field3),
    legacy::s8(&NetResponse1008::field4),
};

} // namespace

int NetResponse1008::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1008::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
