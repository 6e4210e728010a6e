/*
 * Gives response 0x1030, which has no fields, the same write and read as the other messages.
 */
#include "protocol/legacy/NetResponse1030.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Deduces an empty tuple, so the helpers have no entries to process.
constexpr std::tuple kFields {};

} // namespace

int NetResponse1030::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetResponse1030::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
