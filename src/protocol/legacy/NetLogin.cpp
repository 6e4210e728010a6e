/*
 * Writes and reads two counted texts in the order of kFields, which alone fixes the layout.
 */
#include "protocol/legacy/NetLogin.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

constexpr std::tuple kFields {
    legacy::s32(&NetLogin::field1),
    legacy::s32(&NetLogin::field2),
};

} // namespace

NetLogin::NetLogin(const std::string &field1, const std::string &field2)
    : field1(field1)
    , field2(field2)
{
}

int NetLogin::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetLogin::read(const std::vector<unsigned char> &buffer, int pos)
{
    // field1 changes only if field2 can be read too, since both are filled in a copy.
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
