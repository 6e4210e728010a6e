/*
 * Writes and reads the quote parameter records as runs of byte, integer, text and text-list
 * fields. The record functions thread one position through the field functions, so a failure in
 * one field reaches the final result. Reader and writer of a record must name the fields in the
 * same order, as the payload holds no field names or tags. Because a writer cuts the vector behind
 * its field, fields have to be written front to back.
 */
#include "protocol/FieldCodecs.h"

#include <cstring>

namespace net {
namespace protocal {

namespace {

// Bytes behind pos, or -1 when pos lies outside the input.
long long remaining(const std::vector<unsigned char> &in, int pos)
{
    // A pos equal to the size is not an error: it gives 0, which the readers treat as a field left
    // out.
    if (pos < 0 || static_cast<std::size_t>(pos) > in.size())
        return -1;
    return static_cast<long long>(in.size()) - pos;
}

} // namespace

int writeByteField(std::vector<unsigned char> &out, int pos, unsigned char value)
{
    if (pos < 0)
        return kBadPosition;
    out.resize(static_cast<std::size_t>(pos) + 1);
    out[pos] = value;
    return pos + 1;
}

int writeIntField(std::vector<unsigned char> &out, int pos, int value)
{
    if (pos < 0)
        return kBadPosition;
    out.resize(static_cast<std::size_t>(pos) + 4);
    return writeInt32BE(out, pos, static_cast<std::uint32_t>(value));
}

int writeTextField(std::vector<unsigned char> &out, int pos, const std::string &value)
{
    pos = writeIntField(out, pos, static_cast<int>(value.size()));
    // An empty text is just its count of 0, and writeIntField has already ended the vector there.
    if (pos < 0 || value.empty())
        return pos;
    out.resize(static_cast<std::size_t>(pos) + value.size());
    std::memcpy(out.data() + pos, value.data(), value.size());
    return pos + static_cast<int>(value.size());
}

int writeTextListField(std::vector<unsigned char> &out, int pos, const std::vector<std::string> &value)
{
    // The count is the number of texts, not of bytes: the list "a", "" takes 4 + 5 + 4 = 13 bytes.
    pos = writeIntField(out, pos, static_cast<int>(value.size()));
    for (const std::string &text : value)
        pos = writeTextField(out, pos, text);
    return pos;
}

// With both texts empty the record takes 25 bytes: two counts, four integers and the subscribe
// byte.
int writeRecord(std::vector<unsigned char> &out, int pos, const QuoterStocklyParam &param)
{
    pos = writeTextField(out, pos, param.market);
    pos = writeTextField(out, pos, param.code);
    pos = writeIntField(out, pos, param.meta);
    pos = writeIntField(out, pos, param.field);
    pos = writeIntField(out, pos, param.start);
    pos = writeIntField(out, pos, param.end);
    return writeByteField(out, pos, param.subscribe);
}

// Differs from the record above in holding a list of codes and no end field.
int writeRecord(std::vector<unsigned char> &out, int pos, const QuoterDailyParam &param)
{
    pos = writeTextField(out, pos, param.market);
    pos = writeTextListField(out, pos, param.codes);
    pos = writeIntField(out, pos, param.meta);
    pos = writeIntField(out, pos, param.field);
    pos = writeIntField(out, pos, param.start);
    return writeByteField(out, pos, param.subscribe);
}

int writeRecord(std::vector<unsigned char> &out, int pos, const QuoterKeyFrameParam &param)
{
    pos = writeTextField(out, pos, param.text);
    pos = writeIntField(out, pos, param.value1);
    return writeIntField(out, pos, param.value2);
}

int readByteField(const std::vector<unsigned char> &in, int pos, unsigned char &value)
{
    const long long left = remaining(in, pos);
    if (left < 0)
        return kBadPosition;
    if (left < 1)
        return pos;
    value = in[pos];
    return pos + 1;
}

int readIntField(const std::vector<unsigned char> &in, int pos, int &value)
{
    const long long left = remaining(in, pos);
    if (left < 0)
        return kBadPosition;
    // The position stays put, so a later, smaller field can still use these bytes: with 2 bytes
    // left an integer is skipped, and a byte field after it takes the first of them.
    if (left < 4)
        return pos;
    return readInt32BE(in, pos, value);
}

int readTextField(const std::vector<unsigned char> &in, int pos, std::string &value)
{
    const long long left = remaining(in, pos);
    if (left < 0)
        return kBadPosition;
    if (left < 4)
        return pos;
    std::uint32_t count = 0;
    pos = readInt32BE(in, pos, count);
    // left is at least 4 here, so the subtraction cannot go negative. With 10 bytes left, a count
    // of 6 is accepted and 7 refused.
    if (count > static_cast<unsigned long long>(left - 4))
        return kBadPosition;
    // A count of 0 empties the target, whereas a missing count keeps its old value.
    value.assign(reinterpret_cast<const char *>(in.data()) + pos, count);
    return pos + static_cast<int>(count);
}

int readTextListField(const std::vector<unsigned char> &in, int pos, std::vector<std::string> &value)
{
    const long long left = remaining(in, pos);
    if (left < 0)
        return kBadPosition;
    if (left < 4)
        return pos;
    std::uint32_t count = 0;
    pos = readInt32BE(in, pos, count);
    // Elements behind the end of the payload read as empty texts, but a count
    // larger than the bytes that remain cannot describe this payload; it must
    // not size the list.
    if (count > static_cast<unsigned long long>(left - 4))
        return kBadPosition;
    // Reads into a separate list, so value changes only when every element was accepted. With a
    // count of 3 and only 00 00 00 01 41 behind it, the first text is "A" and the other two stay
    // empty.
    std::vector<std::string> list(count);
    for (std::string &text : list)
        pos = readTextField(in, pos, text);
    // One check after the loop is enough, since readTextField hands a bad position on.
    if (pos == kBadPosition)
        return kBadPosition;
    value.swap(list);
    return pos;
}

// A payload that ends after field is accepted, and start, end and subscribe keep the values param
// came with. Fields are stored as they are read, so a refusal at code leaves market already
// replaced.
int readRecord(const std::vector<unsigned char> &in, int pos, QuoterStocklyParam &param)
{
    pos = readTextField(in, pos, param.market);
    pos = readTextField(in, pos, param.code);
    pos = readIntField(in, pos, param.meta);
    pos = readIntField(in, pos, param.field);
    pos = readIntField(in, pos, param.start);
    pos = readIntField(in, pos, param.end);
    return readByteField(in, pos, param.subscribe);
}

// A refused code list leaves param.codes as it was, but market has been stored by then.
int readRecord(const std::vector<unsigned char> &in, int pos, QuoterDailyParam &param)
{
    pos = readTextField(in, pos, param.market);
    pos = readTextListField(in, pos, param.codes);
    pos = readIntField(in, pos, param.meta);
    pos = readIntField(in, pos, param.field);
    pos = readIntField(in, pos, param.start);
    return readByteField(in, pos, param.subscribe);
}

int readRecord(const std::vector<unsigned char> &in, int pos, QuoterKeyFrameParam &param)
{
    pos = readTextField(in, pos, param.text);
    pos = readIntField(in, pos, param.value1);
    return readIntField(in, pos, param.value2);
}

} // namespace protocal
} // namespace net
