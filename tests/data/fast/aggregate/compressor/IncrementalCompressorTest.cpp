/*
 * Checks IncrementalCompressor, which packs records into one binary block and reads blocks back as
 * records or XML text. A block starts with a byte-order flag and a record count; two or more
 * records add a flag that picks rows, with a key and values per record, or columns, with one
 * shared key, the time tags and a difference-coded column per field. The static column functions
 * are tested on their own, whole blocks through the fixture. When encodeValues fails it throws and
 * restores the output, while a failed decodeValues returns false and leaves its target unchanged.
 */
#include "data/fast/aggregate/compressor/IncrementalCompressor.h"

#include <limits>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/RecordTemplates.h"
#include "kxlib/KxException.h"
#include "support/FloatCompare.h"
#include "support/HexBytes.h"

using data::fast::StructValue;
using data::fast::aggregate::compressor::IncrementalCompressor;
using kxtest::fromHex;
using kxtest::toHex;

namespace {

using Bytes = std::vector<unsigned char>;

// Blocks built with Python's struct module from the layouts; the column bytes
// are the worked examples of the format.
const char kRowBlockBigEndian[]
    = "01 00000002 00"
      "00000016 0134d6e6 5348 06 363030303030 00000006 00"
      "01 00000007 02 000000000000f83f 03 00000002 6162 11 00000002 00000001 fffffffe"
      "12 00000001 000000000000d03f 13 00000002 00000001 78 00000000"
      "00000015 00016b48 535a 06 303030303031 00000002 01 01 00000005 ffffffff";
// The byte-order flag 00 governs the four-byte integers, so 22 is written as 16000000. Doubles do
// not follow it: 1.5 is 000000000000f83f, lowest byte first, in both row blocks.
const char kRowBlockLittleEndian[]
    = "00 02000000 00"
      "16000000 e6d63401 5348 06 363030303030 06000000 00"
      "01 07000000 02 000000000000f83f 03 02000000 6162 11 02000000 01000000 feffffff"
      "12 01000000 000000000000d03f 13 02000000 01000000 78 00000000"
      "15000000 486b0100 535a 06 303030303031 02000000 01 01 05000000 ffffffff";
// After the count 3 come the column flag 01, the unit width 08 and the shared key, then three time
// tags, the field count and two columns with their byte lengths. In 90 08 9a 81 83 the first byte
// holds the signs, with the third one set, and the rest are the magnitudes 1050, 1 and 3, so the
// column means 1050, +1, -3.
const char kColumnBlock[] = "01 00000003 01 08 00000014 5348 06 363030303030 0134d6e6 0134d6e7 0134d6e8"
                            "00000002 00000005 90089a8183 00000004 80858080";
// The line break comes once, after the last record, and the empty string in the vector keeps its
// own element.
const char kRowXml[] = "<st id=\"22\" market=\"SH\" code=\"600000\" timetag=\"20240102\">"
                       "<int val=\"7\"/><dou val=\"1.5\"/><str val=\"ab\"/>"
                       "<vint><int val=\"1\"/><int val=\"-2\"/></vint><vdou><dou val=\"0.25\"/></vdou>"
                       "<vstr><str val=\"x\"/><str val=\"\"/></vstr></st>"
                       "<st id=\"21\" market=\"SZ\" code=\"000001\" timetag=\"93000\">"
                       "<int val=\"5\"/><int val=\"-1\"/></st>\r\n";
// A column block prints one element per record, with the shared key repeated and the differences
// summed up again: 1050, 1051 and 1048 read as 10.5, 10.51 and 10.48.
const char kColumnXml[] = "<st id=\"20\" market=\"SH\" code=\"600000\" timetag=\"20240102\">"
                          "<dou val=\"10.5\"/><int val=\"5\"/></st>"
                          "<st id=\"20\" market=\"SH\" code=\"600000\" timetag=\"20240103\">"
                          "<dou val=\"10.51\"/><int val=\"5\"/></st>"
                          "<st id=\"20\" market=\"SH\" code=\"600000\" timetag=\"20240104\">"
                          "<dou val=\"10.48\"/><int val=\"5\"/></st>\r\n";

StructValue record(int metaId, int timeTag, const std::string &market, const std::string &code,
                   std::vector<boost::any> values)
{
    StructValue value(metaId, timeTag, market, code);
    value.values = std::move(values);
    return value;
}

// The first record mixes six types, so each value is written with its own category byte. The
// second holds two ints, so its row sets the uniform flag and names the category once.
std::vector<StructValue> rowRecords()
{
    return {record(22, 20240102, "SH", "600000",
                   {7, 1.5, std::string("ab"), std::vector<int> {1, -2}, std::vector<double> {0.25},
                    std::vector<std::string> {"x", ""}}),
            record(21, 93000, "SZ", "000001", {5, -1})};
}

// One meta, market and code with differing time tags, and numbers as values: the conditions under
// which a block is written as columns.
std::vector<StructValue> columnRecords()
{
    return {record(20, 20240102, "SH", "600000", {10.5, 5}), record(20, 20240103, "SH", "600000", {10.51, 5}),
            record(20, 20240104, "SH", "600000", {10.48, 5})};
}

// Each record is copied, so the pointed-to records are independent of the source vector.
std::vector<boost::shared_ptr<StructValue>> pointers(const std::vector<StructValue> &records)
{
    std::vector<boost::shared_ptr<StructValue>> out;
    for (const StructValue &r : records)
        out.push_back(boost::make_shared<StructValue>(r));
    return out;
}

// Equal keys and values; doubles within a tolerance, vectors element-wise.
void expectSameRecords(const std::vector<StructValue> &expected, const std::vector<StructValue> &actual)
{
    // A failed ASSERT leaves only this helper and not the calling test. The sizes must agree first
    // because both vectors are indexed together.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(expected[r].keyText());
        EXPECT_TRUE(StructValue::sameKeyAndTime(expected[r], actual[r])) << actual[r].keyText();
        ASSERT_EQ(expected[r].values.size(), actual[r].values.size());
        for (std::size_t i = 0; i < expected[r].values.size(); ++i) {
            SCOPED_TRACE(i);
            const boost::any &e = expected[r].values[i];
            const boost::any &a = actual[r].values[i];
            // The reference casts on a throw when the type differs, so the types must be known to
            // agree here. The pointer casts on e return null instead, which is how the branch is
            // chosen.
            ASSERT_EQ(e.type(), a.type());
            if (const double *d = boost::any_cast<double>(&e)) {
                EXPECT_NEARLY(*d, boost::any_cast<double>(a));
            } else if (const int *v = boost::any_cast<int>(&e)) {
                EXPECT_EQ(*v, boost::any_cast<int>(a));
            } else if (const std::string *s = boost::any_cast<std::string>(&e)) {
                EXPECT_EQ(*s, boost::any_cast<std::string>(a));
            } else if (const auto *vi = boost::any_cast<std::vector<int>>(&e)) {
                EXPECT_EQ(*vi, boost::any_cast<std::vector<int>>(a));
            } else if (const auto *vd = boost::any_cast<std::vector<double>>(&e)) {
                // Compared exactly, since the row form stores the doubles of a vector as raw
                // eight-byte values. Single doubles may have gone through a quantized column and
                // need the tolerance.
                EXPECT_EQ(*vd, boost::any_cast<std::vector<double>>(a));
            } else if (const auto *vs = boost::any_cast<std::vector<std::string>>(&e)) {
                EXPECT_EQ(*vs, boost::any_cast<std::vector<std::string>>(a));
            }
        }
    }
}

class IncrementalCompressorTest : public testing::Test
{
protected:
    boost::shared_ptr<data::fast::XmlTemplateParser> m_parser = kxtest::recordTemplates();
    // Built from m_parser, so it must stay declared after it: members are initialised in
    // declaration order.
    IncrementalCompressor m_compressor {m_parser};
};

TEST(IncrementalCompressorColumnTest, MagnitudesAndColumnsMatchTheWorkedExamples)
{
    struct MagnitudeCase
    {
        std::uint64_t magnitude;
        int unitWidth;
        const char *hex;
    };
    // Each unit gives its top bit to an end mark. At width 8, 300 is 2 * 128 + 44, so 02 is
    // followed by 2c with the mark, ac. At width 4 three bits remain per unit: 300 is 454 in
    // octal, marking the last digit gives 4 5 c, and a zero unit in front fills up the byte.
    const MagnitudeCase magnitudes[] = {{300, 8, "02AC"}, {300, 4, "045C"}, {0, 8, "80"}, {1050, 8, "089A"}};
    for (const MagnitudeCase &c : magnitudes) {
        SCOPED_TRACE(testing::Message() << c.magnitude << " width " << c.unitWidth);
        Bytes out {0xEE};
        const int written = IncrementalCompressor::encodeMagnitude(c.magnitude, out, c.unitWidth);
        EXPECT_EQ(toHex(out), std::string("EE") + c.hex);
        // The return value counts just the bytes added, without the marker that was there before.
        EXPECT_EQ(written, static_cast<int>(out.size() - 1));
    }

    Bytes doubles;
    // Scaled by 100 the prices are 1050, 1051 and 1048; the first is kept whole and the others
    // become differences to their predecessor.
    const auto doubleDiffs = IncrementalCompressor::quantizeDoubleColumn({10.5, 10.51, 10.48}, 1, 2);
    EXPECT_EQ(doubleDiffs, (std::vector<std::int64_t> {1050, 1, -3}));
    EXPECT_EQ(IncrementalCompressor::encodeColumn(doubleDiffs, doubles, 8), 5);
    EXPECT_EQ(toHex(doubles), "90089A8183");

    Bytes ints;
    // The values become 5, 0, 0. A zero difference still takes a byte, 80, because the number of
    // values can be told only from the magnitudes; the sign byte has unused places.
    EXPECT_EQ(IncrementalCompressor::encodeIntColumn({5, 5, 5}, 1, 0, ints, 8), 4);
    EXPECT_EQ(toHex(ints), "80858080");

    std::vector<double> decoded;
    // The decoders take precision before unit, the quantizers unit before precision. Both are
    // ints, so a swap compiles without complaint.
    ASSERT_TRUE(IncrementalCompressor::decodeDoubleColumn(2, 1, doubles.size(), doubles.data(), 8, decoded));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_NEARLY(10.5, decoded[0]);
    EXPECT_NEARLY(10.51, decoded[1]);
    EXPECT_NEARLY(10.48, decoded[2]);
}

TEST(IncrementalCompressorColumnTest, ColumnsRoundTripAtEveryUnitWidth)
{
    // Signs across several bitmap bytes, zero runs, and the 64-bit extremes.
    const std::vector<std::int64_t> diffs = {0,
                                             1,
                                             -1,
                                             63,
                                             -64,
                                             127,
                                             128,
                                             -300,
                                             8191,
                                             0,
                                             1000000007,
                                             -5,
                                             7,
                                             std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min() + 1};
    for (const int width : {2, 4, 8}) {
        SCOPED_TRACE(width);
        Bytes column;
        const int length = IncrementalCompressor::encodeColumn(diffs, column, width);
        ASSERT_EQ(length, static_cast<int>(column.size()));
        EXPECT_EQ(column[0] & 0x80, 0);
        EXPECT_EQ(column[1] & 0x80, 0);
        EXPECT_EQ(column[2] & 0x80, 0x80); // 15 signs take three bitmap bytes, the last marked

        std::vector<double> values;
        // With precision 0 and unit 1 the decoded values are the plain running sums of diffs.
        ASSERT_TRUE(
            IncrementalCompressor::decodeDoubleColumn(0, 1, column.size(), column.data(), width, values));
        ASSERT_EQ(values.size(), diffs.size());
        std::int64_t sum = 0;
        // Stops before the last two entries: adding the largest 64-bit number to the positive sum
        // would overflow, which is undefined for signed integers. The size check above still
        // counts both.
        for (std::size_t i = 0; i + 2 < diffs.size(); ++i) {
            sum += diffs[i];
            EXPECT_EQ(values[i], static_cast<double>(sum)) << i;
        }
    }
}

TEST(IncrementalCompressorColumnTest, IntColumnsScaleByUnitAndTruncate)
{
    // q = v * 10^p / unit truncating; decoding multiplies back.
    EXPECT_EQ(IncrementalCompressor::quantizeIntColumn({250, 399, -199}, 100, 0),
              (std::vector<std::int64_t> {2, 1, -4}));
    Bytes column;
    IncrementalCompressor::encodeIntColumn({250, 399, -199}, 100, 0, column, 4);
    std::vector<int> values;
    ASSERT_TRUE(IncrementalCompressor::decodeIntColumn(0, 100, column.size(), column.data(), 4, values));
    // 250, 399 and -199 are cut towards zero to 2, 3 and -1 hundreds, so the column holds 2, +1,
    // -4 and reading returns 200, 300 and -100. An int that is not a multiple of the unit does not
    // survive the trip.
    EXPECT_EQ(values, (std::vector<int> {200, 300, -100}));

    // quantizeInt rounds halves away from zero, 2.5 to 3, unlike the column version, which cuts.
    // Exchanging the two would change the encoded bytes.
    EXPECT_EQ(IncrementalCompressor::quantizeInt(5, 2, 0), 3);
    EXPECT_EQ(IncrementalCompressor::quantizeInt(-5, 2, 0), -3);
}

TEST(IncrementalCompressorColumnTest, IntColumnsBeyondTheInt64RangeTruncateLikeTheProcessor)
{
    // A product of 2^63 - 3 or more at precision 0 divides to 2^63 in
    // floating point, outside the 64-bit range: it becomes the most negative
    // number, whose low 32 bits are 0, instead of undefined behaviour (the
    // sanitizer build stops on the latter).
    const struct
    {
        const char *hex;
        int unit;
        int expected;
    } cases[] = {
        {"80 7f 7f 7f 7f 7f 7f 7f 7f ff", 1, 0},
        {"80 7f 7f 7f 7f 7f 7f 7f 7f ff", 3, 0}, // the product wraps to 2^63 - 3
    };
    // After the sign byte 80, nine groups of seven one bits make 2^63 - 1. Times 3 that is 3 *
    // 2^63 - 3, of which 64 bits keep 2^63 - 3, and either number rounds to 2^63 as a double.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        const Bytes bytes = fromHex(c.hex);
        std::vector<int> values;
        ASSERT_TRUE(IncrementalCompressor::decodeIntColumn(0, c.unit, bytes.size(), bytes.data(), 8, values));
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back(), c.expected);
    }
}

TEST(IncrementalCompressorColumnTest, BrokenColumnsAreRefused)
{
    struct Case
    {
        const char *name;
        const char *hex;
        int unitWidth;
        int precision;
    };
    // One bitmap byte holds seven signs, so eight magnitudes after a single 80 are one too many,
    // and eleven seven-bit groups make 77 bits. The bytes 80 81 are a plain +1, so the last two
    // cases fail because of the width or the precision and not because of the bytes.
    const Case cases[] = {
        {"bitmap without its closing byte", "00 00", 8, 0},
        {"magnitude cut off", "80 08", 8, 0},
        {"more magnitudes than signs", "80 81 81 81 81 81 81 81 81", 8, 0},
        {"magnitude beyond 64 bits", "80 01 01 01 01 01 01 01 01 01 01 81", 8, 0},
        {"unit width 3", "80 81", 3, 0},
        {"precision 10", "80 81", 8, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = fromHex(c.hex);
        std::vector<int> ints {42};
        std::vector<double> doubles {42};
        EXPECT_FALSE(IncrementalCompressor::decodeIntColumn(c.precision, 1, bytes.size(), bytes.data(),
                                                            c.unitWidth, ints));
        EXPECT_FALSE(IncrementalCompressor::decodeDoubleColumn(c.precision, 1, bytes.size(), bytes.data(),
                                                               c.unitWidth, doubles));
    }
    Bytes out;
    // Wrong parameters make the encoding side throw, where the decoders above return false. A unit
    // of 0 would also mean a division by zero.
    EXPECT_THROW(IncrementalCompressor::encodeColumn({1}, out, 3), kxexception::KxException);
    EXPECT_THROW(IncrementalCompressor::quantizeIntColumn({1}, 0, 0), kxexception::KxException);
    EXPECT_THROW(IncrementalCompressor::quantizeDoubleColumn({1}, 1, 10), kxexception::KxException);
}

TEST_F(IncrementalCompressorTest, BlocksMatchGoldenBytes)
{
    Bytes rows {0xEE};
    // For a vector of records the third argument is the force-row flag and the block is
    // big-endian. For pointers and lists, as below, the third argument is the byte order, followed
    // by force-row and unit width. The 0 here therefore does not ask for little-endian.
    m_compressor.encodeValues(rowRecords(), rows, 0);
    EXPECT_EQ(toHex(rows), "EE" + toHex(fromHex(kRowBlockBigEndian)));

    Bytes little;
    m_compressor.encodeValues(pointers(rowRecords()), little, 0, 0, 8);
    EXPECT_EQ(toHex(little), toHex(fromHex(kRowBlockLittleEndian)));

    Bytes column;
    m_compressor.encodeValues(columnRecords(), column, 0);
    EXPECT_EQ(toHex(column), toHex(fromHex(kColumnBlock)));

    Bytes empty;
    // An empty input still writes five bytes, the byte-order flag and a count of 0, and no flag
    // for rows or columns.
    m_compressor.encodeValues(std::vector<StructValue>(), empty, 0);
    EXPECT_EQ(toHex(empty), "0100000000");

    // One record never carries a column flag, numeric meta or not.
    Bytes single;
    m_compressor.encodeValues(std::list<StructValue> {columnRecords()[0]}, single, 1, 0, 8);
    // The key follows the count directly, and 10.5 is stored as a raw double instead of the scaled
    // 1050 that a column would hold.
    EXPECT_EQ(toHex(single),
              "0100000001"
              "00000014"
              "0134D6E6"
              "5348"
              "06"
              "363030303030"
              "00000002"
              "00"
              "02"
              "0000000000002540"
              "01"
              "00000005");
}

TEST_F(IncrementalCompressorTest, FormChoice)
{
    std::vector<StructValue> otherCode = columnRecords();
    otherCode[1].code = "600001";
    std::vector<StructValue> otherMeta = columnRecords();
    otherMeta[2] = record(25, 3, "SH", "600000", {1200, 2.5});
    std::vector<StructValue> nonNumeric
        = {record(24, 1, "SH", "600000", {std::string("a"), std::string("b")}),
           record(24, 2, "SH", "600000", {std::string("c"), std::string("d")})};
    struct Case
    {
        const char *name;
        std::vector<StructValue> records;
        int forceRow;
        unsigned char columnFlag;
    };
    // Columns need one meta, one code and purely numeric fields. A single deviating record, or the
    // force-row flag, turns the whole block into rows.
    const Case cases[] = {
        {"one stock, numeric meta", columnRecords(), 0, 1},
        {"forced rows", columnRecords(), 1, 0},
        {"another code", otherCode, 0, 0},
        {"another meta", otherMeta, 0, 0},
        {"meta with strings", nonNumeric, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        m_compressor.encodeValues(c.records, out, c.forceRow);
        // The column flag sits at offset 5, after the one-byte order flag and the four-byte count,
        // so the block must be longer than that before it is indexed.
        ASSERT_GT(out.size(), 5u);
        EXPECT_EQ(out[5], c.columnFlag);
        std::vector<StructValue> decoded;
        // The decoder learns the form from the block itself, so nothing about forceRow is passed
        // on.
        ASSERT_TRUE(m_compressor.decodeValues(out, 0, decoded));
        expectSameRecords(c.records, decoded);
    }
}

TEST_F(IncrementalCompressorTest, UniformRecordsWriteOneCategoryByte)
{
    Bytes out;
    // Writes one bare record without a block header. As both values are strings, the uniform flag
    // 01 is followed by a single category byte 03, and each value is then just its length and
    // characters.
    m_compressor.encodeFields(record(24, 7, "SH", "1", {std::string("a"), std::string("bc")}), 1, out);
    EXPECT_EQ(toHex(out),
              "00000018"
              "00000007"
              "5348"
              "01"
              "31"
              "00000002"
              "01"
              "03"
              "00000001"
              "61"
              "00000002"
              "6263");
}

TEST_F(IncrementalCompressorTest, RoundTripsThroughEveryContainer)
{
    // Columns keep whole multiples of a field's scaled unit, so these numbers have to fit the
    // units of meta 25 to come back equal.
    std::vector<StructValue> scaled
        = {record(25, 1, "SZ", "000001", {1200, 2.5}), record(25, 2, "SZ", "000001", {-300, 102.5}),
           record(25, 3, "SZ", "000001", {1000000, -7.5})};
    // The record without values sits between the other two, so the one after it shows that reading
    // still finds the next start.
    std::vector<StructValue> withEmpty = rowRecords();
    withEmpty.insert(withEmpty.begin() + 1, record(22, 5, "SH", "600000", {}));

    struct Case
    {
        const char *name;
        std::vector<StructValue> records;
        int byteOrder;
        int unitWidth;
    };
    const Case cases[] = {
        {"rows, big-endian", rowRecords(), 1, 8},
        {"rows, little-endian", rowRecords(), 0, 8},
        {"columns, width 2", columnRecords(), 1, 2},
        {"columns, width 4, little-endian", columnRecords(), 0, 4},
        {"columns with units", scaled, 1, 8},
        {"a record without values", withEmpty, 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With two bytes in front the block starts at offset 2, the position given to the decoders
        // below.
        Bytes out {0xAA, 0xBB};
        m_compressor.encodeValues(pointers(c.records), out, c.byteOrder, 0, c.unitWidth);
        out.push_back(0xCC); // bytes after the block are not read

        // The vector and pointer overloads drop records without values, so the expectation drops
        // them too.
        std::vector<StructValue> kept;
        for (const StructValue &r : c.records) {
            if (!r.values.empty())
                kept.push_back(r);
        }
        // Decoding appends, so the record already here must stay in front; it is removed again
        // before the comparison.
        std::vector<StructValue> vectorOut {record(1, 1, "XX", "old", {})};
        ASSERT_TRUE(m_compressor.decodeValues(out, 2, vectorOut));
        vectorOut.erase(vectorOut.begin());
        expectSameRecords(kept, vectorOut);

        std::vector<boost::shared_ptr<StructValue>> pointerOut;
        ASSERT_TRUE(m_compressor.decodeValues(out, 2, pointerOut));
        ASSERT_EQ(pointerOut.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(StructValue::sameKeyAndTime(*pointerOut[i], kept[i]));

        // The list keeps records without values.
        std::list<StructValue> listOut;
        ASSERT_TRUE(m_compressor.decodeValues(out, 2, listOut));
        expectSameRecords(c.records, std::vector<StructValue>(listOut.begin(), listOut.end()));
    }
}

TEST_F(IncrementalCompressorTest, EveryTruncationFailsAndLeavesTheTargetAlone)
{
    const char *blocks[] = {kRowBlockBigEndian, kRowBlockLittleEndian, kColumnBlock,
                            "0100000001"
                            "00000015"
                            "00016b48"
                            "535a"
                            "06"
                            "303030303031"
                            "00000002"
                            "01"
                            "01"
                            "00000005"
                            "ffffffff"};
    for (const char *hex : blocks) {
        const Bytes block = fromHex(hex);
        // A block carries no total length, so a cut shows only when a read runs past the end.
        // Every shorter prefix is therefore tried.
        for (std::size_t size = 0; size < block.size(); ++size) {
            SCOPED_TRACE(testing::Message() << hex << " cut to " << size);
            const Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
            std::vector<StructValue> out {record(1, 1, "XX", "old", {1})};
            // A cut near the end comes after records that can be read in full, and these must not
            // reach the target either.
            EXPECT_FALSE(m_compressor.decodeValues(cut, 0, out));
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].code, "old");
            std::string text = "kept";
            EXPECT_FALSE(m_compressor.decodeToXml(cut, 0, text));
            EXPECT_EQ(text, "kept");
            StructValue key(9, 9, "XX", "old");
            // Below five bytes the order flag or the count itself is incomplete, so there is
            // nothing a key could be taken from.
            if (size < 5) {
                EXPECT_FALSE(m_compressor.peekCommonKey(cut, 0, key));
            }
        }
    }
    std::vector<StructValue> out;
    // A start position far beyond the end has to be refused before anything is read.
    EXPECT_FALSE(m_compressor.decodeValues(fromHex(kColumnBlock), 1000, out));
}

TEST_F(IncrementalCompressorTest, DamagedCountsAreRefused)
{
    struct Case
    {
        const char *name;
        const char *hex;
    };
    // Counts and lengths come from the bytes and have to be held against what is left of the
    // block. The vector count 40000000 shows why that needs more than 32 bits: times four bytes
    // per int it is 2^32, which would wrap to 0 and seem to fit.
    const Case cases[] = {
        {"negative record count", "01 ffffffff 00"},
        {"record count beyond the bytes", "01 7fffffff 01 08 00000014 5348 00 00000001"},
        {"negative value count", "01 00000001 00000015 00000001 5348 00 ffffffff"},
        {"value count beyond the bytes", "01 00000001 00000015 00000001 5348 00 7fffffff 01 09"},
        {"string longer than the block",
         "01 00000001 00000016 00000001 5348 00 00000001 00 03 00000010 6162"},
        {"vector count beyond the bytes",
         "01 00000001 00000016 00000001 5348 00 00000001 00 11 40000000 00000001"},
        {"field count above the template's",
         "01 00000002 01 08 00000014 5348 00 00000001 00000002 00000003 00000001 80 81 81"},
        {"column with fewer values than records",
         "01 00000002 01 08 00000014 5348 00 00000001 00000002 00000001 00000002 80 81"},
        {"column length beyond the bytes",
         "01 00000002 01 08 00000014 5348 00 00000001 00000002 00000001 00000009 80 81 81"},
        {"negative column length", "01 00000002 01 08 00000014 5348 00 00000001 00000002 00000001 ffffffff"},
        {"unit width 5", "01 00000002 01 05 00000014 5348 00 00000001 00000002 00000001 00000003 80 81 81"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = fromHex(c.hex);
        // The list overload keeps records without values, so an empty list shows that not even a
        // bare key was added.
        std::list<StructValue> out;
        EXPECT_FALSE(m_compressor.decodeValues(block, 0, out));
        EXPECT_TRUE(out.empty());
    }

    // A well-formed column block of the same shape decodes.
    std::vector<StructValue> good;
    // One column is enough although meta 20 has two fields: reading accepts fewer fields than the
    // template, but not more. The bytes 80 81 81 are +1 and +1 at precision 2, so the two records
    // get 0.01 and 0.02.
    ASSERT_TRUE(m_compressor.decodeValues(
        fromHex("01 00000002 01 08 00000014 5348 00 00000001 00000002 00000001 00000003 80 81 81"), 0, good));
    ASSERT_EQ(good.size(), 2u);
    double close = 0;
    ASSERT_TRUE(good[1].getDouble(0, close));
    EXPECT_NEARLY(0.02, close);
}

TEST_F(IncrementalCompressorTest, UnknownCategoryBytesCarryNoValue)
{
    // Category 9 in a non-uniform record takes no value bytes; the int after it still reads.
    const Bytes block = fromHex("01 00000001 00000016 00000001 5348 00 00000002 00 09 01 0000002a");
    std::list<StructValue> out;
    ASSERT_TRUE(m_compressor.decodeValues(block, 0, out));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out.front().values.size(), 2u);
    // The unknown value still takes up a slot, which keeps the int at index 1; dropping it would
    // shift the later fields.
    EXPECT_TRUE(out.front().values[0].empty());
    int v = 0;
    EXPECT_TRUE(out.front().getInt(1, v));
    EXPECT_EQ(v, 42);
}

TEST_F(IncrementalCompressorTest, EncodersRefuseRecordsTheTemplatesCannotType)
{
    // The first record is valid and the error lies in the second, so bytes produced for the first
    // must not stay in the output.
    std::vector<StructValue> tooMany = rowRecords();
    tooMany[1].values.push_back(3); // meta 21 has two fields
    // In the column form each record must fill exactly the two fields of the template, since a
    // column has no mark for an absent value.
    std::vector<StructValue> shortColumn = columnRecords();
    shortColumn[2].values.pop_back();
    std::vector<StructValue> longColumn = columnRecords();
    longColumn[1].values.push_back(1);
    std::vector<StructValue> wrongType = rowRecords();
    wrongType[0].values[1] = 3; // an int where the template wants a double
    std::vector<StructValue> wrongColumnType = columnRecords();
    wrongColumnType[1].values[1] = 5.0;
    std::vector<StructValue> unknownMeta = {record(777, 1, "SH", "1", {1})};

    struct Case
    {
        const char *name;
        std::vector<StructValue> records;
        std::string text;
    };
    // The cast error is reported as a KxException that names the meta id and the field index,
    // counted from 0. Its last part is the library's own wording, so that is asked for at run
    // time.
    const std::string castText = boost::bad_any_cast().what();
    const Case cases[] = {
        {"more values than fields", tooMany, "Invalid data: metaId=21 valueCount=3 fieldCount=2"},
        {"column record with fewer values", shortColumn, "Invalid data: metaId=20 valueCount=1 fieldCount=2"},
        {"column record with more values", longColumn, "Invalid data: metaId=20 valueCount=3 fieldCount=2"},
        {"row value of another type", wrongType, "Invalid data: metaId=22 fieldIndex=1 :" + castText},
        {"column value of another type", wrongColumnType,
         "Invalid data: metaId=20 fieldIndex=1 :" + castText},
        {"unknown meta", unknownMeta, "无法找到metaId: 777 ！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out {1, 2, 3};
        EXPECT_EQ(kxtest::thrownText([&] { m_compressor.encodeValues(c.records, out, 0); }), c.text);
        // Nothing of the failed block stays behind.
        EXPECT_EQ(out, (Bytes {1, 2, 3}));
    }
    Bytes out;
    // Widths 2, 4 and 8 are accepted; 6 is refused, and here too the output stays as it was.
    EXPECT_THROW(m_compressor.encodeValues(pointers(columnRecords()), out, 1, 0, 6),
                 kxexception::KxException);
    EXPECT_TRUE(out.empty());
}

TEST_F(IncrementalCompressorTest, TextForm)
{
    struct Case
    {
        const char *name;
        Bytes block;
        std::string text;
    };
    // The text is the same for either byte order. An empty block adds nothing, not even the line
    // break, while a record without values still prints its element.
    const Case cases[] = {
        {"rows", fromHex(kRowBlockBigEndian), kRowXml},
        {"rows, little-endian", fromHex(kRowBlockLittleEndian), kRowXml},
        {"columns", fromHex(kColumnBlock), kColumnXml},
        {"empty block", fromHex("0100000000"), ""},
        {"record without values", fromHex("01 00000001 00000014 00000001 5348 00 00000000"),
         "<st id=\"20\" market=\"SH\" code=\"\" timetag=\"1\"></st>\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Preset because decodeToXml appends to the text it is given.
        std::string text = ">";
        ASSERT_TRUE(m_compressor.decodeToXml(c.block, 0, text));
        EXPECT_EQ(text, ">" + c.text);
    }

    // Six significant digits, the stream default.
    Bytes block;
    // A single record is written as a row with raw doubles, so the digits are lost in the text and
    // not in the block: 3.14159265 prints as 3.14159. Text is therefore no way to carry exact
    // values.
    m_compressor.encodeValues({record(23, 1, "SH", "1", {3.14159265, 1234567.0})}, block, 1);
    std::string text;
    ASSERT_TRUE(m_compressor.decodeToXml(block, 0, text));
    EXPECT_EQ(text,
              "<st id=\"23\" market=\"SH\" code=\"1\" timetag=\"1\"><dou val=\"3.14159\"/>"
              "<dou val=\"1.23457e+06\"/></st>\r\n");
}

TEST_F(IncrementalCompressorTest, PeekCommonKey)
{
    std::vector<StructValue> sameKeyRows = columnRecords();
    Bytes sameKeyRowBlock;
    // The 1 forces rows; without it these records would be written as columns, which hold just one
    // key anyway.
    m_compressor.encodeValues(sameKeyRows, sameKeyRowBlock, 1);

    struct Case
    {
        const char *name;
        Bytes block;
        bool found;
        std::string keyText;
    };
    // Rows count as having one key when meta, market and code agree. The time tags differ here,
    // and the answer carries the first, 20240102. An empty block answers true without setting a
    // key, so true alone does not mean that a key was read.
    const Case cases[] = {
        {"empty block keeps the key", fromHex("0100000000"), true, "market:XX,stock:old,time:9,datatype:9"},
        {"single record", fromHex("0100000001 00000015 00016b48 535a 06 303030303031 00000000"), true,
         "market:SZ,stock:000001,time:93000,datatype:21"},
        {"columns", fromHex(kColumnBlock), true, "market:SH,stock:600000,time:20240102,datatype:20"},
        {"rows of one key", sameKeyRowBlock, true, "market:SH,stock:600000,time:20240102,datatype:20"},
        {"rows of two keys", fromHex(kRowBlockBigEndian), false, "market:XX,stock:old,time:9,datatype:9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Preset so that a key left alone, after a refusal or an empty block, can be told from one
        // that was read.
        StructValue key(9, 9, "XX", "old");
        EXPECT_EQ(m_compressor.peekCommonKey(c.block, 0, key), c.found);
        EXPECT_EQ(key.keyText(), c.keyText);
        EXPECT_TRUE(key.values.empty());
    }
}

} // namespace
