/*
 * Writes and reads one counted text through the shared field walker.
 */
#include "protocol/legacy/NetLogout.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::s32(&NetLogout::field1),
};

} // namespace

NetLogout::NetLogout(const std::string &field1)
    : field1(field1)
{
}

int NetLogout::write(std::vector<unsigned char> &buffer, int pos) const
{
    // The text AB takes six bytes: the count 00 00 00 02, then 41 42.
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetLogout::read(const std::vector<unsigned char> &buffer, int pos)
{
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
