/*
 * Writes and reads two texts, three 32-bit numbers and a last text by walking one field list in
 * wire order.
 */
#include "protocol/legacy/NetPersistExceptionResponse.h"

#include "protocol/legacy/LegacyFields.h"

namespace net {

namespace {

// The first five entries have the same layout as the fixed part of NetPersistResponse. With all
// texts empty the payload takes 24 bytes, four for each field.
constexpr std::tuple kFields {
    legacy::s32(&NetPersistExceptionResponse::field1), legacy::s32(&NetPersistExceptionResponse::field2),
    legacy::u32(&NetPersistExceptionResponse::field3), legacy::u32(&NetPersistExceptionResponse::field4),
    legacy::u32(&NetPersistExceptionResponse::field5), legacy::s32(&NetPersistExceptionResponse::field6),
};

} // namespace

NetPersistExceptionResponse::NetPersistExceptionResponse(const std::string &field1, const std::string &field2,
                                                         std::int32_t field3, std::int32_t field4,
                                                         std::int32_t field5, const std::string &field6)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
    , field6(field6)
{
}

int NetPersistExceptionResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    return legacy::writeFields(kFields, *this, buffer, pos);
}

int NetPersistExceptionResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    // field6 comes last, so a payload cut inside it also discards the five values already read
    // into the copy.
    return legacy::readFields(kFields, *this, buffer, pos);
}

} // namespace net
