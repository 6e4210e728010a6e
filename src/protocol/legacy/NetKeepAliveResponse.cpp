/*
 * Writes and reads one number as four big-endian bytes, both directions walking the same field
 * list.
 */
#include "protocol/legacy/NetKeepAliveResponse.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::u32(&NetKeepAliveResponse::field1),
};

} // namespace

NetKeepAliveResponse::NetKeepAliveResponse(std::int32_t field1)
    : field1(field1)
{
}

int NetKeepAliveResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetKeepAliveResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    // On a short payload field1 keeps its value, because the read fills a copy first.
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
