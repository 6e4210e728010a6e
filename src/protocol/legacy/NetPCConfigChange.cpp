/*
 * Writes and reads one text, a 32-bit count before its bytes, through a single field list.
 */
#include "protocol/legacy/NetPCConfigChange.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::s32(&NetPCConfigChange::field1),
};

} // namespace

NetPCConfigChange::NetPCConfigChange(const std::string &field1)
    : field1(field1)
{
}

int NetPCConfigChange::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetPCConfigChange::read(const std::vector<unsigned char> &buffer, int pos)
{
    // A count reaching past the payload's end fails here, and field1 stays as it was.
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
