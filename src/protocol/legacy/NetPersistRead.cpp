/*
 * Writes and reads two texts and three 32-bit numbers, the same sequence that opens a
 * NetPersistResponse payload.
 */
#include "protocol/legacy/NetPersistRead.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// With texts of 3 and 5 bytes, field3 begins 16 bytes after pos and the payload ends after 28.
constexpr std::tuple kFields {
    legacy::s32(&NetPersistRead::field1), legacy::s32(&NetPersistRead::field2),
    legacy::u32(&NetPersistRead::field3), legacy::u32(&NetPersistRead::field4),
    legacy::u32(&NetPersistRead::field5),
};

} // namespace

NetPersistRead::NetPersistRead(const std::string &field1, const std::string &field2, std::int32_t field3,
                               std::int32_t field4, std::int32_t field5)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
{
}

int NetPersistRead::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetPersistRead::read(const std::vector<unsigned char> &buffer, int pos)
{
    // Bytes behind field5 are not looked at; the returned position is where they start.
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
