/*
 * Turns groups of quote records into one binary block and back. A block opens with a byte-order
 * flag and a record count; two or more records add a flag choosing row form, which stores each
 * record whole, or column form, which stores one shared key and bit-packed differences per field.
 * The encodeValues overloads meet in encodeRange, while decodeValues and decodeToXml meet in
 * decodeBlock. Writers and readers mirror each other byte for byte, so a layout change has to
 * touch both. Encoding reports bad input by throwing after restoring the output buffer; decoding
 * returns false.
 */
#include "data/fast/aggregate/compressor/IncrementalCompressor.h"

#include <sstream>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "data/fast/DataType.h"
#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/BlockReader.h"
#include "kxlib/KxException.h"
#include "kxlib/KxLogger.h"

namespace data {
namespace fast {
namespace aggregate {
namespace compressor {

namespace {

// Powers of ten of the column form, exact in 64 bits; precisions outside
// this table are refused rather than overflowed.
constexpr std::int64_t kColumnPowers[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
// Must stay the last index of kColumnPowers, because the encoders and decoders index that table
// right after checking against this limit.
constexpr int kMaxColumnPrecision = 9;

// Each accepted width divides 8, so a unit never straddles two bytes; the packing loop in
// encodeMagnitude and the shift loop in decodeColumnSums both rely on that. One bit of each unit
// is a flag, so a width of 1 would leave no room for data.
bool validUnitWidth(int unitWidth)
{
    return unitWidth == 2 || unitWidth == 4 || unitWidth == 8;
}

// Encoding throws on a bad width, while the decoder tests validUnitWidth itself and returns false,
// since there the width comes from the block.
void checkUnitWidth(int unitWidth)
{
    if (!validUnitWidth(unitWidth))
        KX_THROW(("Invalid unit width: " + std::to_string(unitWidth)).c_str());
}

// The unit is a divisor when quantizing, so zero has to be refused before any value is touched.
// Decoding multiplies by the unit and therefore checks the precision alone.
void checkColumnScale(int unit, int precision)
{
    if (unit == 0)
        KX_THROW("Invalid column unit: 0");
    if (precision < 0 || precision > kMaxColumnPrecision)
        KX_THROW(("Invalid column precision: " + std::to_string(precision)).c_str());
}

// Declared noreturn because valueAs has no return statement after its catch block.
[[noreturn]] void throwInvalidData(int metaId, std::size_t index, const std::exception &cause)
{
    const std::string text = "Invalid data: metaId=" + std::to_string(metaId)
                             + " fieldIndex=" + std::to_string(index) + " :" + cause.what();
    KX_THROW(text.c_str());
}

// Encoders refuse records whose value counts the templates cannot type, so a
// block never carries values its reader would take for another field.
[[noreturn]] void throwValueCount(int metaId, std::size_t valueCount, std::size_t fieldCount)
{
    const std::string text = "Invalid data: metaId=" + std::to_string(metaId)
                             + " valueCount=" + std::to_string(valueCount)
                             + " fieldCount=" + std::to_string(fieldCount);
    KX_THROW(text.c_str());
}

// The two recordOf overloads let the Range templates below walk containers of records and
// containers of shared pointers with the same code.
const StructValue &recordOf(const StructValue &value)
{
    return value;
}

// A null pointer inside the range ends the encoding with an exception; the rollback in encodeRange
// then removes the partly written block.
const StructValue &recordOf(const boost::shared_ptr<StructValue> &value)
{
    if (!value)
        KX_THROW("Invalid data: empty record");
    return *value;
}

// Returns a reference into the record, so nothing is copied and the record must outlive the
// result. A slot holding another type, or nothing, is reported with its meta id and field index.
// The index itself is not checked here: callers keep it below values.size().
template<typename T>
const T &valueAs(const StructValue &record, std::size_t index)
{
    try {
        return boost::any_cast<const T &>(record.values[index]);
    } catch (const boost::bad_any_cast &e) {
        throwInvalidData(record.metaId, index, e);
    }
}

// Length prefix followed by the raw bytes with no terminator, so text may contain zero bytes.
// readString is the counterpart.
void appendString(std::vector<unsigned char> &out, const std::string &text, bool bigEndian)
{
    appendInt32(out, static_cast<std::int32_t>(text.size()), bigEndian);
    out.insert(out.end(), text.begin(), text.end());
}

void logDropped(std::size_t position, std::size_t size)
{
    client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                              "IncrementalCompressor: dropped a broken block at %zu of %zu bytes",
                                              position, size);
}

// ---- reading ----

// A count from the block; it may not promise more items of minimum size
// itemBytes than the bytes that remain.
bool readCount(BlockReader &reader, bool bigEndian, std::size_t itemBytes, std::size_t &count)
{
    std::int32_t raw = 0;
    if (!reader.readInt32(bigEndian, raw) || raw < 0)
        return false;
    count = static_cast<std::size_t>(raw);
    // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
    // With 10 bytes left and 4-byte items, a count of 2 passes and 3 is refused before the caller
    // allocates anything.
    return count <= reader.remaining() / itemBytes;
}

bool readString(BlockReader &reader, bool bigEndian, std::string &text)
{
    std::size_t length = 0;
    return readCount(reader, bigEndian, 1, length) && reader.readBytes(length, text);
}

// Reads what encodeValue writes for the same category. On false the slot keeps its earlier
// content, but the reader may already have moved, so the caller has to give up the whole block.
bool readValue(BlockReader &reader, bool bigEndian, int category, boost::any &value)
{
    switch (category) {
    case CategoryInt: {
        std::int32_t v = 0;
        if (!reader.readInt32(bigEndian, v))
            return false;
        value = static_cast<int>(v);
        return true;
    }
    case CategoryDouble: {
        double v = 0;
        if (!reader.readDouble(v))
            return false;
        value = v;
        return true;
    }
    case CategoryString: {
        std::string v;
        if (!readString(reader, bigEndian, v))
            return false;
        value = std::move(v);
        return true;
    }
    case CategoryVectorInt: {
        std::size_t count = 0;
        if (!readCount(reader, bigEndian, 4, count))
            return false;
        std::vector<int> v(count);
        // The result of each read can be ignored, because readCount has already proved that four
        // bytes per item remain.
        for (int &item : v) {
            std::int32_t raw = 0;
            reader.readInt32(bigEndian, raw);
            item = raw;
        }
        value = std::move(v);
        return true;
    }
    case CategoryVectorDouble: {
        std::size_t count = 0;
        if (!readCount(reader, bigEndian, 8, count))
            return false;
        std::vector<double> v(count);
        for (double &item : v)
            reader.readDouble(item);
        value = std::move(v);
        return true;
    }
    case CategoryVectorString: {
        std::size_t count = 0;
        // The minimum item size is 4 because even an empty string occupies its length prefix. The
        // text lengths are not covered by that bound, so each readString below is still checked.
        if (!readCount(reader, bigEndian, 4, count))
            return false;
        std::vector<std::string> v(count);
        for (std::string &item : v) {
            if (!readString(reader, bigEndian, item))
                return false;
        }
        value = std::move(v);
        return true;
    }
    default:
        // An unknown category carries no value bytes; the slot stays empty.
        value = boost::any();
        return true;
    }
}

bool readKeyWithTime(BlockReader &reader, bool bigEndian, StructValue &record)
{
    // The key reader works on a copy of the position, and the block reader skips the distance
    // covered only after success. A key that does not fit therefore leaves the reader where it
    // was.
    const unsigned char *cursor = reader.position();
    return StructValue::readKeyWithTime(bigEndian, record, cursor, reader.end())
           && reader.skip(static_cast<std::size_t>(cursor - reader.position()));
}

bool readKey(BlockReader &reader, bool bigEndian, StructValue &record)
{
    const unsigned char *cursor = reader.position();
    return StructValue::readKey(bigEndian, record, cursor, reader.end())
           && reader.skip(static_cast<std::size_t>(cursor - reader.position()));
}

// Counterpart of encodeFields: key with time tag, value count, uniform flag, then the values. A
// uniform record stores its category once before the values; otherwise a category byte precedes
// each value. No template is needed, since the categories travel with the data.
bool readRowRecord(BlockReader &reader, bool bigEndian, StructValue &record)
{
    std::int32_t valueCount = 0;
    if (!readKeyWithTime(reader, bigEndian, record) || !reader.readInt32(bigEndian, valueCount)
        || valueCount < 0)
        return false;
    // encodeFields stops after a zero count, so there is no uniform flag to read; reading one
    // would consume the first byte of the next record.
    if (valueCount == 0)
        return true;
    unsigned char uniform = 0;
    if (!reader.readByte(uniform))
        return false;
    unsigned char category = 0;
    if (uniform && !reader.readByte(category))
        return false;
    // Every value takes at least a byte, except those of an unknown category;
    // bounding the count keeps a damaged count from driving the allocation.
    if (static_cast<std::size_t>(valueCount) > reader.remaining())
        return false;
    record.values.resize(static_cast<std::size_t>(valueCount));
    for (boost::any &value : record.values) {
        if (!uniform && !reader.readByte(category))
            return false;
        if (!readValue(reader, bigEndian, category, value))
            return false;
    }
    return true;
}

// The start of a block as readHead finds it. The column member can be true only when count is at
// least 2, which lets decodeBlock use the first record of a column block without an emptiness
// check.
struct BlockHead
{
    bool bigEndian = true;
    std::size_t count = 0;
    bool column = false;
};

bool readHead(BlockReader &reader, BlockHead &head)
{
    unsigned char flag = 0;
    std::int32_t count = 0;
    if (!reader.readByte(flag))
        return false;
    // The flag has to be read first because the count after it is already stored in the byte order
    // it names.
    head.bigEndian = flag != 0;
    if (!reader.readInt32(head.bigEndian, count) || count < 0)
        return false;
    head.count = static_cast<std::size_t>(count);
    unsigned char columnFlag = 0;
    // The form flag exists only for two or more records; encodeRange writes none for an empty
    // block or a single record, and these fall through as row form.
    if (head.count >= 2 && !reader.readByte(columnFlag))
        return false;
    head.column = columnFlag != 0;
    return true;
}

// The shared key and the time tags of a column-form block.
bool readColumnKeys(BlockReader &reader, const BlockHead &head, int &unitWidth,
                    std::vector<StructValue> &records)
{
    unsigned char width = 0;
    StructValue key;
    // Requiring four bytes per record up front limits the allocation in assign and guarantees that
    // the time tag reads below succeed. The width is passed on unchecked; decodeColumnSums
    // validates it.
    if (!reader.readByte(width) || !readKey(reader, head.bigEndian, key)
        || head.count > reader.remaining() / 4)
        return false;
    unitWidth = width;
    // Every record starts as a copy of the shared key and then receives its own time tag, in block
    // order.
    records.assign(head.count, key);
    for (StructValue &record : records)
        reader.readInt32(head.bigEndian, record.timeTag);
    return true;
}

// ---- column magnitudes ----

bool decodeColumnSums(std::size_t length, const unsigned char *bytes, int unitWidth,
                      std::vector<std::int64_t> &sums)
{
    if (!validUnitWidth(unitWidth))
        return false;
    // encodeColumn writes zero bytes for a column without values, so zero length is a valid, empty
    // result.
    if (length == 0)
        return true;
    std::size_t bitmapBytes = 0;
    // Sign bytes carry seven signs each, and the high bit marks the last of them. Without such a
    // byte there is no telling where the magnitudes start, so the column is refused.
    while (bitmapBytes < length && !(bytes[bitmapBytes] & 0x80))
        ++bitmapBytes;
    if (bitmapBytes == length)
        return false;
    ++bitmapBytes;

    // With a unit width of 4 this gives 3 data bits, a unit mask of 15 and a data mask of 7; the
    // remaining top bit marks the last unit of a magnitude.
    const int dataBits = unitWidth - 1;
    const unsigned unitMask = (1u << unitWidth) - 1;
    const std::uint64_t dataMask = (std::uint64_t(1) << dataBits) - 1;
    std::uint64_t magnitude = 0;
    bool pending = false;
    std::uint64_t sum = 0; // wraps like the 64-bit sum of the writer
    std::size_t k = 0;
    for (std::size_t i = bitmapBytes; i < length; ++i) {
        // Units are taken from the high end of each byte, in the order encodeMagnitude packed
        // them.
        for (int shift = 8 - unitWidth; shift >= 0; shift -= unitWidth) {
            const unsigned unit = (bytes[i] >> shift) & unitMask;
            // Tested before the shift below, which would otherwise push set bits out of the top
            // unnoticed. Leading padding units are zero and pass freely.
            if (magnitude >> (64 - dataBits))
                return false; // more than 64 bits
            magnitude = (magnitude << dataBits) | (unit & dataMask);
            pending = true;
            // A clear top bit means that more units of this magnitude follow. Padding units look
            // the same and simply add zeros in front.
            if (!(unit >> dataBits))
                continue;
            const std::size_t signByte = k / 7;
            // More magnitudes than the sign bytes can describe means damaged data. The last sign
            // byte may have unused places, so a smaller number is not detected here; decodeBlock
            // compares the column's size with the record count.
            if (signByte >= bitmapBytes)
                return false;
            const bool negative = (bytes[signByte] >> (6 - k % 7)) & 1;
            sum += negative ? (0 - magnitude) : magnitude;
            sums.push_back(static_cast<std::int64_t>(sum));
            ++k;
            magnitude = 0;
            pending = false;
        }
    }
    // Bytes that end before a unit with its top bit set leave a magnitude unfinished, and the
    // column is refused.
    return !pending;
}

} // namespace

// The parser supplies field types for encoding and for decoding columns. Decoding row form and
// peekCommonKey never touch it, because rows carry their own categories.
IncrementalCompressor::IncrementalCompressor(const boost::shared_ptr<XmlTemplateParser> &parser)
    : m_parser(parser)
{
}

// ---- column operations ----

std::vector<std::int64_t> IncrementalCompressor::quantizeIntColumn(const std::vector<int> &values, int unit,
                                                                   int precision)
{
    checkColumnScale(unit, precision);
    const std::int64_t power = kColumnPowers[precision];
    std::vector<std::int64_t> diffs;
    diffs.reserve(values.size());
    std::int64_t previous = 0;
    for (const int v : values) {
        // The product is computed in 64 bits, where even the extreme int times 10^9, about 2.1e18,
        // fits. Division truncates toward zero: with precision 0 and unit 5, 12 becomes 2, which
        // decodes to 10.
        const std::int64_t q = v * power / unit;
        // The first entry is the quantized value itself and the later ones are steps from the
        // previous value, so quantized 500, 498, 501 are stored as 500, -2, 3. The decoder
        // rebuilds the values as running sums.
        diffs.push_back(diffs.empty() ? q : q - previous);
        previous = q;
    }
    return diffs;
}

std::vector<std::int64_t> IncrementalCompressor::quantizeDoubleColumn(const std::vector<double> &values,
                                                                      int unit, int precision)
{
    checkColumnScale(unit, precision);
    std::vector<std::int64_t> diffs;
    diffs.reserve(values.size());
    std::int64_t previous = 0;
    for (const double v : values) {
        // Rounds half away from zero, unlike the truncating int column. With unit 5 and precision
        // 2, 10.25 becomes 1025 / 5 = 205, and decoding gives 205 * 5 / 100 = 10.25.
        const std::int64_t q = quantizeDouble(v, unit, precision);
        // Wrapping subtraction: saturated extremes must not overflow.
        diffs.push_back(diffs.empty() ? q
                                      : static_cast<std::int64_t>(static_cast<std::uint64_t>(q)
                                                                  - static_cast<std::uint64_t>(previous)));
        previous = q;
    }
    return diffs;
}

// Rounds where quantizeIntColumn truncates, so the two can differ: 7 with unit 2 and precision 0
// gives 4 here and 3 in the column. They are not interchangeable.
std::int64_t IncrementalCompressor::quantizeInt(int value, int unit, int precision)
{
    return quantizeDouble(static_cast<double>(value), unit, precision);
}

// Appends the magnitude as units of unitWidth bits, highest first, with the top bit set on the
// last one. Zero units in front fill whole bytes, so each magnitude starts on a byte boundary.
// With width 4, 300 has 9 bits, hence 3 units and 1 padding unit, and gives the bytes 04 5C.
// Returns the number of bytes added.
int IncrementalCompressor::encodeMagnitude(std::uint64_t magnitude, std::vector<unsigned char> &out,
                                           int unitWidth)
{
    checkUnitWidth(unitWidth);
    const int dataBits = unitWidth - 1;
    // Starting at 1 makes zero occupy one unit, so it still has an end mark to be found by. The
    // limit of 64 keeps the shift inside the width of the type.
    int bits = 1;
    while (bits < 64 && (magnitude >> bits))
        ++bits;
    const int units = (bits + dataBits - 1) / dataBits;
    const int bytes = (units * unitWidth + 7) / 8;
    const int padding = (bytes * 8 - units * unitWidth) / unitWidth;
    const std::uint64_t dataMask = (std::uint64_t(1) << dataBits) - 1;

    unsigned current = 0;
    int filled = 0;
    for (int i = 0; i < padding + units; ++i) {
        unsigned unit = 0;
        if (i >= padding) {
            const int group = i - padding;
            unit = static_cast<unsigned>((magnitude >> ((units - 1 - group) * dataBits)) & dataMask);
            // The end mark goes on the lowest group, which is written last.
            if (group == units - 1)
                unit |= 1u << dataBits;
        }
        current = (current << unitWidth) | unit;
        filled += unitWidth;
        if (filled == 8) {
            out.push_back(static_cast<unsigned char>(current));
            current = 0;
            filled = 0;
        }
    }
    return bytes;
}

// Writes the sign bytes first and then one magnitude per difference. With width 8, the differences
// 300, -2 become A0 02 AC 82: in A0 the high bit ends the sign bytes and the next two bits are the
// signs 0 and 1. Returns the bytes appended, not the total size of the buffer.
int IncrementalCompressor::encodeColumn(const std::vector<std::int64_t> &diffs, std::vector<unsigned char> &out,
                                        int unitWidth)
{
    checkUnitWidth(unitWidth);
    const std::size_t start = out.size();
    // Rounds up to whole sign bytes: 7 differences need one and 8 need two.
    const std::size_t bitmapBytes = (diffs.size() + 6) / 7;
    out.resize(start + bitmapBytes, 0);
    for (std::size_t k = 0; k < diffs.size(); ++k) {
        // The first difference takes bit 6 and the seventh bit 0, leaving bit 7 free for the end
        // mark.
        if (diffs[k] < 0)
            out[start + k / 7] |= static_cast<unsigned char>(1u << (6 - k % 7));
    }
    if (bitmapBytes)
        out[start + bitmapBytes - 1] |= 0x80;
    for (const std::int64_t d : diffs) {
        // Negating in unsigned arithmetic also covers the lowest 64-bit value, whose magnitude of
        // 2^63 has no signed counterpart.
        const std::uint64_t magnitude = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
        encodeMagnitude(magnitude, out, unitWidth);
    }
    return static_cast<int>(out.size() - start);
}

int IncrementalCompressor::encodeIntColumn(const std::vector<int> &values, int unit, int precision,
                                           std::vector<unsigned char> &out, int unitWidth)
{
    return encodeColumn(quantizeIntColumn(values, unit, precision), out, unitWidth);
}

int IncrementalCompressor::encodeDoubleColumn(const std::vector<double> &values, int unit, int precision,
                                              std::vector<unsigned char> &out, int unitWidth)
{
    return encodeColumn(quantizeDoubleColumn(values, unit, precision), out, unitWidth);
}

// Appends to values, and leaves it alone when the precision, the width or the bytes are rejected,
// because the sums are gathered in a separate vector first.
bool IncrementalCompressor::decodeIntColumn(int precision, int unit, std::size_t length,
                                            const unsigned char *bytes, int unitWidth, std::vector<int> &values)
{
    std::vector<std::int64_t> sums;
    if (precision < 0 || precision > kMaxColumnPrecision || !decodeColumnSums(length, bytes, unitWidth, sums))
        return false;
    const double power = static_cast<double>(kColumnPowers[precision]);
    values.reserve(values.size() + sums.size());
    for (const std::int64_t s : sums) {
        // Multiplying as unsigned makes an oversized product from damaged data wrap instead of
        // overflowing a signed type. The unit is widened as signed first, so a negative one keeps
        // its meaning.
        const std::int64_t product = static_cast<std::int64_t>(static_cast<std::uint64_t>(s)
                                                               * static_cast<std::uint64_t>(std::int64_t(unit)));
        // Undoes the scaling and truncates toward zero: with precision 2 and unit 5, a sum of 205
        // gives 1025 / 100 = 10.25 and is stored as 10.
        values.push_back(static_cast<int>(static_cast<std::int64_t>(static_cast<double>(product) / power)));
    }
    return true;
}

// Works as decodeIntColumn does, but keeps the fraction. The caller must pass the unit and
// precision used for encoding, since neither is stored in the block.
bool IncrementalCompressor::decodeDoubleColumn(int precision, int unit, std::size_t length,
                                               const unsigned char *bytes, int unitWidth,
                                               std::vector<double> &values)
{
    std::vector<std::int64_t> sums;
    if (precision < 0 || precision > kMaxColumnPrecision || !decodeColumnSums(length, bytes, unitWidth, sums))
        return false;
    const double power = static_cast<double>(kColumnPowers[precision]);
    values.reserve(values.size() + sums.size());
    for (const std::int64_t s : sums) {
        const std::int64_t product = static_cast<std::int64_t>(static_cast<std::uint64_t>(s)
                                                               * static_cast<std::uint64_t>(std::int64_t(unit)));
        values.push_back(static_cast<double>(product) / power);
    }
    return true;
}

// ---- encoding ----

void IncrementalCompressor::encodeValue(const StructValue &value, std::size_t index, int category,
                                        bool bigEndian, std::vector<unsigned char> &out) const
{
    // The category comes from the template and not from the value, so a value of a different type
    // makes valueAs throw. The category byte itself is written by encodeFields.
    switch (category) {
    case CategoryInt:
        appendInt32(out, valueAs<int>(value, index), bigEndian);
        break;
    case CategoryDouble:
        appendDouble(out, valueAs<double>(value, index));
        break;
    case CategoryString:
        appendString(out, valueAs<std::string>(value, index), bigEndian);
        break;
    case CategoryVectorInt: {
        const std::vector<int> &items = valueAs<std::vector<int>>(value, index);
        appendInt32(out, static_cast<std::int32_t>(items.size()), bigEndian);
        for (const int item : items)
            appendInt32(out, item, bigEndian);
        break;
    }
    case CategoryVectorDouble: {
        const std::vector<double> &items = valueAs<std::vector<double>>(value, index);
        appendInt32(out, static_cast<std::int32_t>(items.size()), bigEndian);
        for (const double item : items)
            appendDouble(out, item);
        break;
    }
    case CategoryVectorString: {
        const std::vector<std::string> &items = valueAs<std::vector<std::string>>(value, index);
        appendInt32(out, static_cast<std::int32_t>(items.size()), bigEndian);
        for (const std::string &item : items)
            appendString(out, item, bigEndian);
        break;
    }
    // Writes nothing, matching the default branch of readValue. Adding bytes on one side alone
    // would shift everything that follows.
    default:
        break;
    }
}

void IncrementalCompressor::encodeFields(const StructValue &value, int byteOrder,
                                         std::vector<unsigned char> &out) const
{
    const bool bigEndian = byteOrder != 0;
    // The template lookup is skipped for a record without values, so a bare key can be encoded
    // without consulting the parser.
    const std::vector<DataType> types = value.values.empty() ? std::vector<DataType>()
                                                             : m_parser->getFieldTypes(value.metaId);
    // Fewer values than template fields are accepted, but not more, because types is indexed by
    // value position below.
    if (value.values.size() > types.size())
        throwValueCount(value.metaId, value.values.size(), types.size());

    const std::size_t start = out.size();
    try {
        out.reserve(256);
        StructValue::writeKeyWithTime(out, value, bigEndian);
        appendInt32(out, static_cast<std::int32_t>(value.values.size()), bigEndian);
        if (value.values.empty())
            return;
        const bool uniform = m_parser->isUniformMeta(value.metaId);
        out.push_back(uniform ? 1 : 0);
        // A uniform meta saves one byte per value by storing the category once. types[0] exists
        // here: there is at least one value and no more values than types.
        if (uniform) {
            const int category = types[0].category;
            out.push_back(static_cast<unsigned char>(category));
            for (std::size_t i = 0; i < value.values.size(); ++i)
                encodeValue(value, i, category, bigEndian, out);
        } else {
            for (std::size_t i = 0; i < value.values.size(); ++i) {
                out.push_back(static_cast<unsigned char>(types[i].category));
                encodeValue(value, i, types[i].category, bigEndian, out);
            }
        }
    } catch (...) {
        // Needed here as well as in encodeRange, so that a direct call also leaves the buffer as
        // it was.
        out.resize(start);
        throw;
    }
}

// Column form needs a numeric meta and the same key in all records, since the key is stored once.
// Time tags may differ because each is stored separately. The range must not be empty; encodeRange
// asks only for two or more records.
template<typename Range>
bool IncrementalCompressor::useColumnForm(const Range &values, int forceRow) const
{
    if (forceRow != 0)
        return false;
    const StructValue &first = recordOf(*values.begin());
    if (!m_parser->isNumericMeta(first.metaId))
        return false;
    for (const auto &value : values) {
        if (!StructValue::sameKey(first, recordOf(value)))
            return false;
    }
    return true;
}

// Writes the unit width, the shared key, all time tags, the field count and then one
// length-prefixed column per field. Expects useColumnForm to have approved the range, since only
// the first record's key is written.
template<typename Range>
void IncrementalCompressor::encodeColumns(const Range &values, std::vector<unsigned char> &out, bool bigEndian,
                                          int unitWidth) const
{
    checkUnitWidth(unitWidth);
    const StructValue &first = recordOf(*values.begin());
    const std::size_t fieldCount = first.values.size();
    const std::vector<DataType> types = m_parser->getFieldTypes(first.metaId);
    if (fieldCount > types.size())
        throwValueCount(first.metaId, fieldCount, types.size());
    // Columns have no way to mark a missing value, so every record must have the same number of
    // values. A mismatch throws instead of falling back to row form.
    for (const auto &value : values) {
        if (recordOf(value).values.size() != fieldCount)
            throwValueCount(first.metaId, recordOf(value).values.size(), fieldCount);
    }

    out.push_back(static_cast<unsigned char>(unitWidth));
    StructValue::writeKey(out, first, bigEndian);
    for (const auto &value : values)
        appendInt32(out, recordOf(value).timeTag, bigEndian);
    appendInt32(out, static_cast<std::int32_t>(fieldCount), bigEndian);
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const DataType &type = types[i];
        std::vector<std::int64_t> diffs;
        if (type.category == CategoryInt) {
            std::vector<int> column;
            for (const auto &value : values)
                column.push_back(valueAs<int>(recordOf(value), i));
            // The template's unit and precision shape the stored numbers but are not written, so a
            // reader needs the same template settings to get the values back.
            diffs = quantizeIntColumn(column, type.unit, type.precision);
        } else {
            std::vector<double> column;
            for (const auto &value : values)
                column.push_back(valueAs<double>(recordOf(value), i));
            diffs = quantizeDoubleColumn(column, type.unit, type.precision);
        }
        // The column's length is known only after encoding, so a placeholder is written and
        // overwritten afterwards. Its place is kept as an offset because appending may reallocate
        // the buffer and invalidate iterators.
        const std::size_t lengthAt = out.size();
        appendInt32(out, 0, bigEndian);
        const int length = encodeColumn(diffs, out, unitWidth);
        std::vector<unsigned char> lengthBytes;
        appendInt32(lengthBytes, length, bigEndian);
        std::copy(lengthBytes.begin(), lengthBytes.end(), out.begin() + static_cast<std::ptrdiff_t>(lengthAt));
    }
}

// Shared body of the encodeValues overloads. Writes the block head, then chooses the form; the
// nested encodeFields calls roll back their own record, and the handler here removes the rest of
// the block.
template<typename Range>
void IncrementalCompressor::encodeRange(const Range &values, std::vector<unsigned char> &out, bool bigEndian,
                                        int forceRow, int unitWidth) const
{
    // A failed encoding takes back what it appended, so the caller's buffer
    // never ends in half a block.
    const std::size_t start = out.size();
    try {
        out.reserve(256);
        out.push_back(bigEndian ? 1 : 0);
        appendInt32(out, static_cast<std::int32_t>(values.size()), bigEndian);
        if (values.empty())
            return;
        // A single record gets no form flag, and forceRow and unitWidth have no influence on it.
        // readHead relies on the same rule.
        if (values.size() == 1) {
            encodeFields(recordOf(*values.begin()), bigEndian, out);
            return;
        }
        const bool column = useColumnForm(values, forceRow);
        out.push_back(column ? 1 : 0);
        if (column) {
            encodeColumns(values, out, bigEndian, unitWidth);
        } else {
            for (const auto &value : values)
                encodeFields(recordOf(value), bigEndian, out);
        }
    } catch (...) {
        out.resize(start);
        throw;
    }
}

// This overload always writes big-endian with the default unit width; the others let the caller
// choose both.
void IncrementalCompressor::encodeValues(const std::vector<StructValue> &values, std::vector<unsigned char> &out,
                                         int forceRow) const
{
    encodeRange(values, out, true, forceRow, kDefaultUnitWidth);
}

void IncrementalCompressor::encodeValues(const std::vector<boost::shared_ptr<StructValue>> &values,
                                         std::vector<unsigned char> &out, int byteOrder, int forceRow,
                                         int unitWidth) const
{
    encodeRange(values, out, byteOrder != 0, forceRow, unitWidth);
}

void IncrementalCompressor::encodeValues(const std::list<StructValue> &values, std::vector<unsigned char> &out,
                                         int byteOrder, int forceRow, int unitWidth) const
{
    encodeRange(values, out, byteOrder != 0, forceRow, unitWidth);
}

// ---- decoding ----

bool IncrementalCompressor::decodeBlock(const std::vector<unsigned char> &in, std::size_t position,
                                        std::vector<StructValue> &records) const
{
    // Checked before the pointer arithmetic below. A position equal to the size passes but then
    // fails in readHead, which finds no flag byte.
    if (position > in.size()) {
        logDropped(position, in.size());
        return false;
    }
    BlockReader reader(in.data() + position, in.data() + in.size());
    BlockHead head;
    bool ok = readHead(reader, head);
    if (ok && !head.column) {
        for (std::size_t i = 0; ok && i < head.count; ++i) {
            StructValue record;
            // A broken record spoils the whole block, because without its end the start of the
            // next one is unknown. Records already read are discarded at the end.
            ok = readRowRecord(reader, head.bigEndian, record);
            if (ok)
                records.push_back(std::move(record));
        }
    } else if (ok) {
        int unitWidth = 0;
        ok = readColumnKeys(reader, head, unitWidth, records);
        std::size_t fieldCount = 0;
        std::vector<DataType> types;
        if (ok) {
            types = m_parser->getFieldTypes(records.front().metaId);
            // A column block does not name its field types, so more fields than the template lists
            // cannot be decoded. Fewer are accepted, matching encodeColumns.
            ok = readCount(reader, head.bigEndian, 4, fieldCount) && fieldCount <= types.size();
        }
        // The slots must exist before the columns are filled, since values arrive field by field
        // across all records.
        for (StructValue &record : records)
            record.values.resize(ok ? fieldCount : 0);
        for (std::size_t i = 0; ok && i < fieldCount; ++i) {
            std::size_t length = 0;
            ok = readCount(reader, head.bigEndian, 1, length);
            if (!ok)
                break;
            const unsigned char *bytes = reader.position();
            // readCount has already limited the length to the remaining bytes, so the skip stays
            // inside the block and bytes covers the full column.
            reader.skip(length);
            const DataType &type = types[i];
            if (type.category == CategoryInt) {
                std::vector<int> column;
                // A column shorter than the record list would leave slots empty, so it fails the
                // block. Extra entries, beyond one per record, are ignored.
                ok = decodeIntColumn(type.precision, type.unit, length, bytes, unitWidth, column)
                     && column.size() >= records.size();
                for (std::size_t j = 0; ok && j < records.size(); ++j)
                    records[j].values[i] = column[j];
            } else {
                std::vector<double> column;
                ok = decodeDoubleColumn(type.precision, type.unit, length, bytes, unitWidth, column)
                     && column.size() >= records.size();
                for (std::size_t j = 0; ok && j < records.size(); ++j)
                    records[j].values[i] = column[j];
            }
        }
    }
    if (!ok) {
        // Clears everything in records, so callers pass a fresh vector rather than their own
        // output.
        records.clear();
        logDropped(position, in.size());
    }
    return ok;
}

// Appends to out and leaves it alone on failure. Records without values are left out, so a true
// result may add fewer records than the block counts, or none.
bool IncrementalCompressor::decodeValues(const std::vector<unsigned char> &in, std::size_t position,
                                         std::vector<StructValue> &out) const
{
    std::vector<StructValue> records;
    if (!decodeBlock(in, position, records))
        return false;
    for (StructValue &record : records) {
        if (!record.values.empty())
            out.push_back(std::move(record));
    }
    return true;
}

// Applies the same filter as the vector overload and moves each kept record into its own shared
// allocation.
bool IncrementalCompressor::decodeValues(const std::vector<unsigned char> &in, std::size_t position,
                                         std::vector<boost::shared_ptr<StructValue>> &out) const
{
    std::vector<StructValue> records;
    if (!decodeBlock(in, position, records))
        return false;
    for (StructValue &record : records) {
        if (!record.values.empty())
            out.push_back(boost::make_shared<StructValue>(std::move(record)));
    }
    return true;
}

// Unlike the vector overloads, this one also keeps records without values, so bare keys survive
// the round trip.
bool IncrementalCompressor::decodeValues(const std::vector<unsigned char> &in, std::size_t position,
                                         std::list<StructValue> &out) const
{
    std::vector<StructValue> records;
    if (!decodeBlock(in, position, records))
        return false;
    for (StructValue &record : records)
        out.push_back(std::move(record));
    return true;
}

namespace {

template<typename T>
std::string scalarElement(const char *tag, const T &value)
{
    return (boost::format("<%1% val=\"%2%\"/>") % tag % value).str();
}

// The container element has no attributes; each item becomes a scalar element inside it, so the
// vector 1, 2 gives <vint><int val="1"/><int val="2"/></vint>.
template<typename T>
std::string vectorElement(const char *tag, const char *itemTag, const std::vector<T> &items)
{
    std::string text = std::string("<") + tag + ">";
    for (const T &item : items)
        text += scalarElement(itemTag, item);
    return text + "</" + tag + ">";
}

std::string valueElement(const boost::any &value)
{
    // The pointer form of any_cast returns null for another type instead of throwing, which lets
    // the types be tried in turn. The match is exact, with no conversion between int and double.
    if (const int *v = boost::any_cast<int>(&value))
        return scalarElement("int", *v);
    if (const double *v = boost::any_cast<double>(&value))
        return scalarElement("dou", *v);
    if (const std::string *v = boost::any_cast<std::string>(&value))
        return scalarElement("str", *v);
    if (const std::vector<int> *v = boost::any_cast<std::vector<int>>(&value))
        return vectorElement("vint", "int", *v);
    if (const std::vector<double> *v = boost::any_cast<std::vector<double>>(&value))
        return vectorElement("vdou", "dou", *v);
    if (const std::vector<std::string> *v = boost::any_cast<std::vector<std::string>>(&value))
        return vectorElement("vstr", "str", *v);
    // An empty slot, as readValue leaves for an unknown category, adds no element, so later
    // elements move up one position.
    return std::string();
}

} // namespace

// Appends one st element per record and a single line break after the whole block. Records without
// values are kept as empty elements. A block with no records succeeds and appends nothing, not
// even the line break.
bool IncrementalCompressor::decodeToXml(const std::vector<unsigned char> &in, std::size_t position,
                                        std::string &out) const
{
    std::vector<StructValue> records;
    if (!decodeBlock(in, position, records))
        return false;
    if (records.empty())
        return true;
    std::string text;
    for (const StructValue &record : records) {
        text += (boost::format("<st id=\"%1%\" market=\"%2%\" code=\"%3%\" timetag=\"%4%\">") % record.metaId
                 % record.market % record.code % record.timeTag)
                    .str();
        for (const boost::any &value : record.values)
            text += valueElement(value);
        text += "</st>";
    }
    out += text;
    out += "\r\n";
    return true;
}

// Finds the key shared by a block's records without keeping their values, and without logging on
// failure. Only the four key fields of the output are written, and only on success; its values
// stay as they were.
bool IncrementalCompressor::peekCommonKey(const std::vector<unsigned char> &in, std::size_t position,
                                          StructValue &key) const
{
    if (position > in.size())
        return false;
    BlockReader reader(in.data() + position, in.data() + in.size());
    BlockHead head;
    if (!readHead(reader, head))
        return false;
    // An empty block counts as success but has no key to give, so the caller's key keeps its
    // earlier content.
    if (head.count == 0)
        return true;
    // Collected separately so that a failure halfway through leaves the caller's key untouched.
    StructValue found;
    if (head.count == 1) {
        if (!readRowRecord(reader, head.bigEndian, found))
            return false;
    } else if (head.column) {
        // Only the key and the first time tag; the columns need no templates here.
        unsigned char width = 0;
        if (!reader.readByte(width) || !readKey(reader, head.bigEndian, found)
            || !reader.readInt32(head.bigEndian, found.timeTag))
            return false;
    } else {
        StructValue previous;
        // Rows have no fixed size, so each must be read in full to reach the next. The result is
        // the first record's key and time tag; a later record with a different key makes the call
        // fail.
        for (std::size_t i = 0; i < head.count; ++i) {
            StructValue record;
            if (!readRowRecord(reader, head.bigEndian, record))
                return false;
            if (i == 0)
                found = record;
            else if (!StructValue::sameKey(previous, record))
                return false;
            previous = std::move(record);
        }
    }
    key.metaId = found.metaId;
    key.timeTag = found.timeTag;
    key.market = found.market;
    key.code = found.code;
    return true;
}

} // namespace compressor
} // namespace aggregate
} // namespace fast
} // namespace data
