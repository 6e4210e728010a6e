/*
 * Writes and reads a single 32-bit time, with one field list serving both directions so that they
 * cannot drift apart.
 */
#include "protocol/legacy/NetKeepAlive.h"

#include <ctime>

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::u32(&NetKeepAlive::time),
};

} // namespace

NetKeepAlive::NetKeepAlive(std::uint32_t time)
    : time(time)
{
}

NetKeepAlive::NetKeepAlive(CurrentTime)
    : time(static_cast<std::uint32_t>(std::time(nullptr)))
{
}

int NetKeepAlive::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetKeepAlive::read(const std::vector<unsigned char> &buffer, int pos)
{
    // Fewer than four bytes from pos give kBadPosition, and time stays as it was.
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
