/*
 * Reads four numbers through one table of member pointers; there is no write counterpart here.
 */
#include "protocol/legacy/NetQuadInt.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// All four entries use the same u32 codec, so only their order tells the members apart.
constexpr std::tuple kFields {
    legacy::u32(&NetQuadInt::field1),
    legacy::u32(&NetQuadInt::field2),
    legacy::u32(&NetQuadInt::field3),
    legacy::u32(&NetQuadInt::field4),
};

} // namespace

int NetQuadInt::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
