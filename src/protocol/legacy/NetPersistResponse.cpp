/*
 * Puts a block of encoded records behind five fixed fields and takes such payloads apart again.
 * Writing encodes the values and passes the block to writeEncoded, which also accepts a block
 * encoded beforehand. The readers share readFixed and differ in what they do next: decode the
 * records into values, turn them into XML text, or stop.
 */
#include "protocol/legacy/NetPersistResponse.h"

#include "protocol/legacy/LegacyFields.h"
#include "protocol/legacy/RecordBodies.h"

namespace net {

namespace {

constexpr std::tuple kFixedFields {
    legacy::s32(&NetPersistResponse::field1), legacy::s32(&NetPersistResponse::field2),
    legacy::u32(&NetPersistResponse::field3), legacy::u32(&NetPersistResponse::field4),
    legacy::u32(&NetPersistResponse::field5),
};

// Reads the fixed fields into message only when all of them lie inside the
// payload; the records are not copied for it.
int readFixed(const std::vector<unsigned char> &buffer, int pos, NetPersistResponse &message)
{
    NetPersistResponse fixed;
    // Starts from the former values, because a text with a count of 0 keeps what its target holds;
    // reading into empty fields would lose it.
    fixed.field1 = message.field1;
    fixed.field2 = message.field2;
    fixed.field3 = message.field3;
    fixed.field4 = message.field4;
    fixed.field5 = message.field5;
    pos = legacy::readFieldsInPlace(kFixedFields, fixed, buffer, pos);
    if (pos == kBadPosition)
        return kBadPosition;
    // Nothing from here on can fail, so message gets the whole set or none of it.
    message.field1.swap(fixed.field1);
    message.field2.swap(fixed.field2);
    message.field3 = fixed.field3;
    message.field4 = fixed.field4;
    message.field5 = fixed.field5;
    return pos;
}

} // namespace

NetPersistResponse::NetPersistResponse(const std::string &field1, const std::string &field2,
                                       std::int32_t field3, std::int32_t field4, std::int32_t field5,
                                       const std::vector<data::fast::StructValue> &values)
    : field1(field1)
    , field2(field2)
    , field3(field3)
    , field4(field4)
    , field5(field5)
    , values(values)
{
}

int NetPersistResponse::write(std::vector<unsigned char> &buffer, int pos) const
{
    // Encoded apart from the buffer, since writeEncoded needs the finished block to append it and
    // count its bytes.
    std::vector<unsigned char> block;
    legacy::appendRecords(0, values, block);
    return writeEncoded(buffer, pos, block);
}

int NetPersistResponse::writeEncoded(std::vector<unsigned char> &buffer, int pos,
                                     const std::vector<unsigned char> &block) const
{
    const int end = legacy::writeFields(kFixedFields, *this, buffer, pos);
    if (end == kBadPosition)
        return kBadPosition;
    // The block goes to the buffer's end, so the buffer must hold nothing behind the fixed fields
    // for the returned position to match. Writing at 0 into an empty buffer, 30 bytes of fields
    // and 12 of records return 42.
    buffer.insert(buffer.end(), block.begin(), block.end());
    return end + static_cast<int>(block.size());
}

int NetPersistResponse::read(const std::vector<unsigned char> &buffer, int pos)
{
    return readRecords(buffer, pos, *this, values);
}

int NetPersistResponse::readRecords(const std::vector<unsigned char> &buffer, int pos,
                                    NetPersistResponse &message, std::vector<data::fast::StructValue> &values)
{
    // Decoding starts only behind complete fixed fields, so a payload cut short in them leaves
    // values untouched.
    pos = readFixed(buffer, pos, message);
    if (pos != kBadPosition)
        legacy::decodeRecords(buffer, pos, values);
    return pos;
}

// Takes the same path as readRecords but fills xml; the records held in message.values are not
// touched.
int NetPersistResponse::readXml(const std::vector<unsigned char> &buffer, int pos,
                                NetPersistResponse &message, std::string &xml)
{
    pos = readFixed(buffer, pos, message);
    if (pos != kBadPosition)
        legacy::decodeRecordsToXml(buffer, pos, xml);
    return pos;
}

int NetPersistResponse::readFixedFields(const std::vector<unsigned char> &buffer, int pos,
                                        std::string &field1, std::string &field2, std::int32_t &field3,
                                        std::int32_t &field4, std::int32_t &field5)
{
    NetPersistResponse message;
    // The caller's values go in first so that a text sent empty keeps them, and they are replaced
    // only after success.
    message.field1 = field1;
    message.field2 = field2;
    message.field3 = field3;
    message.field4 = field4;
    message.field5 = field5;
    pos = readFixed(buffer, pos, message);
    if (pos == kBadPosition)
        return kBadPosition;
    field1.swap(message.field1);
    field2.swap(message.field2);
    field3 = message.field3;
    field4 = message.field4;
    field5 = message.field5;
    // The records begin at this position and stay undecoded.
    return pos;
}

} // namespace net
