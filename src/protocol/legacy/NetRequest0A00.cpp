/*
 * Handles a request without any fields, keeping the same write and read shape as its siblings.
 */
#include "protocol/legacy/NetRequest0A00.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// Empty braces deduce std::tuple<>, so there are no members to visit.
constexpr std::tuple kFields {};

} // namespace

int NetRequest0A00::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetRequest0A00::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
