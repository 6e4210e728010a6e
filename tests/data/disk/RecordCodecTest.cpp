/*
 * Checks the record codec's byte layout in both directions, first for single values and then for
 * whole TStocklyEntry and TDailyEntry records. Fixed hex texts serve as the reference, so a change
 * that encoder and decoder share still shows up. A table of golden records drives three tests:
 * encoding, decoding followed by encoding again, and refusal of cut input. Further tests feed
 * counts that exceed the input and keys that repeat, and a typed suite sends both entry kinds
 * through a round trip for six value types. A position passed by reference ties the calls
 * together: encoding and decoding both start at it and move it on.
 */
#include "data/disk/RecordCodec.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/cache/TDailyEntry.h"
#include "data/cache/TStocklyEntry.h"
#include "support/HexBytes.h"

namespace {

using namespace client2::data;

// The golden texts below were produced once with Python's struct module
// (">i" words, a double as ">II" of its low and high halves), or copied
// from the record examples.
using kxtest::fromHex;

// Starts from an empty buffer at position 0, so the final position must equal the buffer size. A
// codec that grew the buffer without moving the position, or moved it too far, fails here in
// whichever test called. The check is an EXPECT, so the bytes still reach the caller for
// comparison.
template<typename T> RecordBytes encoded(const T &value)
{
    RecordBytes bytes;
    std::int32_t pos = 0;
    encodeRecord(value, bytes, pos);
    EXPECT_EQ(static_cast<std::size_t>(pos), bytes.size());
    return bytes;
}

// Same check as encoded(), but through the entry's own encode() member instead of the free
// function.
template<typename Entry> RecordBytes encodedEntry(const Entry &entry)
{
    RecordBytes bytes;
    std::int32_t pos = 0;
    entry.encode(bytes, pos);
    EXPECT_EQ(static_cast<std::size_t>(pos), bytes.size());
    return bytes;
}

// Tests both directions against one text. The position must end at the last byte, which catches a
// decoder that gets the right value but consumes too little.
template<typename T> void expectGolden(const T &value, const char *hex)
{
    SCOPED_TRACE(hex);
    const RecordBytes golden = fromHex(hex);
    EXPECT_EQ(encoded(value), golden);
    // Value-initialised, so the start state is known. For false, the empty string and the empty
    // vector the target already equals the expected value, and there the return value and the
    // position carry the test.
    T decoded {};
    std::int32_t pos = 0;
    EXPECT_TRUE(decodeRecord(golden, pos, decoded));
    EXPECT_EQ(static_cast<std::size_t>(pos), golden.size());
    EXPECT_EQ(decoded, value);
}

TEST(RecordCodecTest, PrimitiveGoldenBytes)
{
    expectGolden(std::int32_t(-1), "FF FF FF FF");
    // Four different bytes make the order visible: the most significant byte comes first.
    expectGolden(std::int32_t(0x01020304), "01 02 03 04");
    expectGolden(std::numeric_limits<std::int32_t>::min(), "80 00 00 00");
    expectGolden(true, "01");
    expectGolden(false, "00");
    expectGolden(1.0, "00 00 00 00 3F F0 00 00");
    expectGolden(-2.5, "00 00 00 00 C0 04 00 00");
    // 0.1 has the bits 3FB99999 9999999A. The low half 9999999A is written first and the high half
    // second, with each half itself in big-endian order.
    expectGolden(0.1, "99 99 99 9A 3F B9 99 99");
    expectGolden(std::string(), "00 00 00 00");
    expectGolden(std::string("SH"), "00 00 00 02 53 48");
    // GBK bytes travel as they are.
    expectGolden(std::string("\xC6\xD6\xB7\xA2"), "00 00 00 04 C6 D6 B7 A2");
    expectGolden(std::vector<std::int32_t> {}, "00 00 00 00");
    expectGolden(std::vector<std::int32_t> {1, -1}, "00 00 00 02 00 00 00 01 FF FF FF FF");
}

// Position 1 lies inside a three-byte buffer. The four bytes overwrite BB and CC and add two more,
// while AA before the position stays. Encoding is therefore neither a plain append nor an insert.
TEST(RecordCodecTest, EncodingWritesAtThePositionAndGrows)
{
    RecordBytes bytes = fromHex("AA BB CC");
    std::int32_t pos = 1;
    encodeRecord(std::int32_t(0x11223344), bytes, pos);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(bytes, fromHex("AA 11 22 33 44"));
}

// A decoded empty string can't be told from an untouched target, so code that reuses a string must
// clear it before decoding. The position still moves past the four length bytes.
TEST(RecordCodecTest, StringOfLengthZeroLeavesTheTargetAsItWas)
{
    std::string target = "kept";
    std::int32_t pos = 0;
    EXPECT_TRUE(decodeRecord(fromHex("00 00 00 00"), pos, target));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(target, "kept");
}

// One row of the golden table. The name is more than a label: decodeGolden() picks the entry type
// from it, so renaming a row can change how it is decoded.
struct GoldenRecord
{
    const char *name;
    RecordBytes (*encode)();
    const char *hex;
};

// Gives one flag byte, a segment count, the span 100 to 160, an item count, and then a key and a
// value per item.
RecordBytes stocklyIntTwoItems()
{
    TStocklyEntry<std::int32_t> entry;
    entry.segments[{100, 160}] = {{100, 5}, {160, 7}};
    return encodedEntry(entry);
}

RecordBytes stocklyIntOneItem()
{
    TStocklyEntry<std::int32_t> entry;
    entry.isRealTime = true;
    entry.segments[{100, 100}] = {{100, -1}};
    return encodedEntry(entry);
}

// The codes go in as 600000, then 000001, but the golden bytes hold 000001 first. Output follows
// the order of the codes, not that of insertion.
RecordBytes dailyDouble()
{
    TDailyEntry<double> entry;
    entry.values["600000"] = 1.0;
    entry.values["000001"] = -2.5;
    return encodedEntry(entry);
}

// The empty string in the middle must still write its zero length. Without it the reader would
// take the next string's length for this one.
RecordBytes dailyStringVector()
{
    TDailyEntry<std::vector<std::string>> entry;
    entry.isRealTime = true;
    entry.values["600000"] = {"a", "", "\xC6\xD6\xB7\xA2"};
    return encodedEntry(entry);
}

// Nests a vector inside an item. The second item has no doubles and ends after its zero count, so
// the record closes on a count rather than on a value.
RecordBytes stocklyDoubleVector()
{
    TStocklyEntry<std::vector<double>> entry;
    entry.segments[{1, 2}] = {{1, {0.1}}, {2, {}}};
    return encodedEntry(entry);
}

// Rows may use bars to set fields apart, since withoutBars() removes them. A new row also needs a
// branch in decodeGolden() unless it is a TStocklyEntry of double vectors, the type used for names
// that match nothing else.
const GoldenRecord kGoldenRecords[] = {
    {"StocklyIntTwoItems", stocklyIntTwoItems,
     "00 | 00 00 00 01 | 00 00 00 64 | 00 00 00 A0 | 00 00 00 02 | 00 00 00 64 | 00 00 00 05 | 00 00 00 A0 | "
     "00 00 00 07"},
    {"StocklyIntOneItem", stocklyIntOneItem,
     "01 00 00 00 01 00 00 00 64 00 00 00 64 00 00 00 01 00 00 00 64 FF FF FF FF"},
    {"DailyDoubleInCodeOrder", dailyDouble,
     "00 00 00 00 02 00 00 00 06 30 30 30 30 30 31 00 00 00 00 C0 04 00 00 00 00 00 06 36 30 30 30 30 30 00 "
     "00 00 00 3F F0 00 00"},
    {"DailyStringVector", dailyStringVector,
     "01 00 00 00 01 00 00 00 06 36 30 30 30 30 30 00 00 00 03 00 00 00 01 61 00 00 00 00 00 00 00 04 C6 D6 "
     "B7 A2"},
    {"StocklyDoubleVector", stocklyDoubleVector,
     "00 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 02 00 00 00 01 00 00 00 01 99 99 99 9A 3F B9 99 99 00 "
     "00 00 02 00 00 00 00"},
};

// Bars become spaces rather than being dropped, which leaves the pairs of digits separated as in
// the other texts.
RecordBytes withoutBars(const char *hex)
{
    std::string text(hex);
    for (char &c : text) {
        if (c == '|')
            c = ' ';
    }
    return fromHex(text);
}

TEST(RecordCodecTest, GoldenRecords)
{
    for (const GoldenRecord &record : kGoldenRecords) {
        SCOPED_TRACE(record.name);
        EXPECT_EQ(record.encode(), withoutBars(record.hex));
    }
    // 33 is 1 flag + 4 segment count + 8 span + 4 item count + 2 items of 8 bytes. With one item
    // the sum is 25.
    EXPECT_EQ(stocklyIntTwoItems().size(), 33u);
    EXPECT_EQ(stocklyIntOneItem().size(), 25u);
}

// Decodes a record into a fresh entry of the kind the golden record names.
bool decodeGolden(const char *name, const RecordBytes &bytes, RecordBytes *reencoded)
{
    std::int32_t pos = 0;
    // The generic lambda takes a fresh entry by value, so one body serves the different entry
    // types. It encodes again even when decoding failed; a caller that expects failure passes null
    // to skip that.
    auto run = [&](auto entry) {
        const bool ok = entry.decode(bytes, pos);
        if (reencoded)
            *reencoded = encodedEntry(entry);
        return ok;
    };
    const std::string kind(name);
    // rfind() with start 0 tests for a prefix, so both StocklyInt rows share this branch.
    if (kind.rfind("StocklyInt", 0) == 0)
        return run(TStocklyEntry<std::int32_t>());
    if (kind == "DailyDoubleInCodeOrder")
        return run(TDailyEntry<double>());
    if (kind == "DailyStringVector")
        return run(TDailyEntry<std::vector<std::string>>());
    return run(TStocklyEntry<std::vector<double>>());
}

// Decoded fields aren't compared one by one. Encoding the entry again must give the same bytes, so
// a field that was lost or input that was left unread shows as a difference.
TEST(RecordCodecTest, GoldenRecordsDecodeAndEncodeAgainIdentically)
{
    for (const GoldenRecord &record : kGoldenRecords) {
        SCOPED_TRACE(record.name);
        const RecordBytes golden = withoutBars(record.hex);
        RecordBytes again;
        EXPECT_TRUE(decodeGolden(record.name, golden, &again));
        EXPECT_EQ(again, golden);
    }
}

// Lengths start at 1 because empty input is no failure for a TDailyEntry: it reads back as an
// entry without values, as DailyEntryRoundTrips shows.
TEST(RecordCodecTest, EveryTruncationFailsWithoutReadingTheCutBytes)
{
    for (const GoldenRecord &record : kGoldenRecords) {
        const RecordBytes golden = withoutBars(record.hex);
        for (std::size_t length = 1; length < golden.size(); ++length) {
            SCOPED_TRACE(std::string(record.name) + " cut to " + std::to_string(length));
            // Shrinking keeps the cut bytes in the buffer's memory, so a
            // decoder that reads past size() would find them and succeed.
            RecordBytes cut = golden;
            cut.resize(length);
            EXPECT_FALSE(decodeGolden(record.name, cut, nullptr));
        }
    }
}

// A failed decode doesn't roll back. The flag byte was read before the missing count was noticed,
// so it stays set and the position stands at 1. Callers can't take a false result to mean an
// untouched entry.
TEST(RecordCodecTest, RecordCutAfterItsFlagKeepsTheFlagAndAnEmptyMap)
{
    TStocklyEntry<std::int32_t> stockly;
    std::int32_t pos = 0;
    EXPECT_FALSE(stockly.decode(fromHex("01"), pos));
    EXPECT_TRUE(stockly.isRealTime);
    EXPECT_TRUE(stockly.segments.empty());
    EXPECT_EQ(pos, 1);

    TDailyEntry<std::string> daily;
    pos = 0;
    EXPECT_FALSE(daily.decode(fromHex("01"), pos));
    EXPECT_TRUE(daily.isRealTime);
    EXPECT_TRUE(daily.values.empty());
}

// Counts and lengths that claim more than the record holds.
struct LyingCase
{
    const char *name;
    const char *hex;
    bool (*decode)(const RecordBytes &, std::size_t &capacity);
};

// Reports how much room the decoder reserved, so the caller can tell a refusal made before
// allocating from one made after. T must be std::string or have a value_type, because the second
// condition names it; a plain integer would not compile.
template<typename T> bool decodeInto(const RecordBytes &bytes, std::size_t &capacity)
{
    T value {};
    std::int32_t pos = 0;
    const bool ok = decodeRecord(bytes, pos, value);
    capacity = 0;
    if constexpr (std::is_same_v<T, std::string>)
        capacity = value.capacity();
    else if constexpr (std::is_same_v<T, std::vector<typename T::value_type>>)
        capacity = value.capacity();
    return ok;
}

// Leaves the capacity at 0, so for whole entries the caller's size limit holds trivially and the
// refusal is what gets tested.
template<typename T> bool decodeStocklyEntry(const RecordBytes &bytes, std::size_t &capacity)
{
    TStocklyEntry<T> entry;
    std::int32_t pos = 0;
    capacity = 0;
    return entry.decode(bytes, pos);
}

template<typename T> bool decodeDailyEntry(const RecordBytes &bytes, std::size_t &capacity)
{
    TDailyEntry<T> entry;
    std::int32_t pos = 0;
    capacity = 0;
    return entry.decode(bytes, pos);
}

TEST(RecordCodecTest, LyingCountsFailWithoutAllocatingBeyondTheRecord)
{
    // 7F FF FF FF is 2147483647 and FF FF FF FF is -1, so both ends of the count range are tried.
    // In ElementSwallowsTheRest twelve bytes follow the count, enough for three lengths of four.
    // The first string then takes eight and the second four, which leaves none for the third, so a
    // check of the count alone would not catch it.
    const LyingCase cases[] = {
        {"HugeStringLength", "7F FF FF FF 41 42", decodeInto<std::string>},
        {"NegativeStringLength", "FF FF FF FF 41 42", decodeInto<std::string>},
        {"StringLengthOneTooMany", "00 00 00 03 41 42", decodeInto<std::string>},
        {"HugeIntCount", "7F FF FF FF 00 00 00 01", decodeInto<std::vector<std::int32_t>>},
        {"NegativeIntCount", "FF FF FF FE 00 00 00 01", decodeInto<std::vector<std::int32_t>>},
        // Nine bytes would do for nine one-byte elements, not for two doubles.
        {"DoubleCountBeyondBytes", "00 00 00 02 00 00 00 00 3F F0 00 00 00", decodeInto<std::vector<double>>},
        {"StringCountBeyondBytes", "00 00 00 03 00 00 00 00 00 00 00 00",
         decodeInto<std::vector<std::string>>},
        // Three strings claimed, the first swallows the bytes of the others.
        {"ElementSwallowsTheRest", "00 00 00 03 00 00 00 04 00 00 00 00 00 00 00 00",
         decodeInto<std::vector<std::string>>},
        {"HugeSegmentCount", "00 7F FF FF FF 00 00 00 01 00 00 00 02 00 00 00 00",
         decodeStocklyEntry<std::int32_t>},
        {"HugeItemCount", "00 00 00 00 01 00 00 00 01 00 00 00 02 7F FF FF FF 00 00 00 01 00 00 00 05",
         decodeStocklyEntry<std::int32_t>},
        {"HugeInnerVectorCount",
         "00 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 01 00 00 00 01 7F FF FF FF 3F F0 00 00",
         decodeStocklyEntry<std::vector<double>>},
        {"HugeCodeCount", "00 7F FF FF FF 00 00 00 01 41 00 00 00 01", decodeDailyEntry<std::int32_t>},
        {"HugeCodeLength", "00 00 00 00 01 7F FF FF FF 41 00 00 00 01", decodeDailyEntry<std::int32_t>},
    };
    for (const LyingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordBytes bytes = fromHex(c.hex);
        std::size_t capacity = 0;
        EXPECT_FALSE(c.decode(bytes, capacity));
        // Elements or characters held: never more than the record's bytes
        // (a string's own small buffer aside).
        EXPECT_LE(capacity, std::max<std::size_t>(bytes.size(), 15));
    }
}

// The records are put together by hand because a map can't hold the same key twice and so could
// not produce them.
TEST(RecordCodecTest, RepeatedKeysOnDecode)
{
    // Two segments with the same span: the first stays.
    RecordBytes segments = fromHex("00 00 00 02");
    // Starts behind the count of 2 that the buffer already holds; each call then adds its bytes at
    // the end.
    std::int32_t pos = 4;
    for (std::int32_t value : {5, 6}) {
        encodeRecord(std::int32_t(100), segments, pos);
        encodeRecord(std::int32_t(160), segments, pos);
        encodeRecord(std::vector<TStocklyDataItem<std::int32_t>> {{100, value}}, segments, pos);
    }
    TStocklySegmentMap<std::int32_t> segmentMap;
    pos = 0;
    ASSERT_TRUE(decodeRecord(segments, pos, segmentMap));
    ASSERT_EQ(segmentMap.size(), 1u);
    EXPECT_EQ(segmentMap.begin()->second.front().value, 5);

    // Two values for the same code: the last stays.
    RecordBytes codes = fromHex("00 00 00 02");
    pos = 4;
    for (std::int32_t value : {5, 6}) {
        encodeRecord(std::string("600000"), codes, pos);
        encodeRecord(value, codes, pos);
    }
    std::map<std::string, std::int32_t> codeMap;
    pos = 0;
    ASSERT_TRUE(decodeRecord(codes, pos, codeMap));
    ASSERT_EQ(codeMap.size(), 1u);
    EXPECT_EQ(codeMap["600000"], 6);
}

// The twelve record kinds: both entry kinds over the six value types.
template<typename T> struct Samples;

// Samples has no general definition, so a type added to ValueTypes without its own specialisation
// fails to compile. The round-trip tests index up to values[3], so each list needs at least four
// values.
template<> struct Samples<std::int32_t>
{
    static std::vector<std::int32_t> values() { return {0, -1, 2147483647, 42}; }
};
template<> struct Samples<double>
{
    static std::vector<double> values() { return {0.0, -0.5, 1e300, 3.25}; }
};
template<> struct Samples<std::string>
{
    static std::vector<std::string> values()
    {
        // The explicit length 3 keeps the zero byte inside the string. Built from the literal
        // alone it would end at "a".
        return {"", "\xC6\xD6\xB7\xA2", std::string("a\0b", 3), "600000"};
    }
};
template<> struct Samples<std::vector<std::int32_t>>
{
    static std::vector<std::vector<std::int32_t>> values() { return {{}, {1}, {-1, 0, 7}, {5, 5}}; }
};
template<> struct Samples<std::vector<double>>
{
    static std::vector<std::vector<double>> values() { return {{}, {0.1}, {-1.5, 2.0}, {1e-300}}; }
};
template<> struct Samples<std::vector<std::string>>
{
    // An empty vector and a vector holding one empty string must stay apart: the first is a zero
    // count, the second a count of 1 followed by a zero length.
    static std::vector<std::vector<std::string>> values() { return {{}, {""}, {"a", "bc"}, {"\xB9\xC9"}}; }
};

template<typename T> class RecordKindTest : public testing::Test
{
};

using ValueTypes = testing::Types<std::int32_t, double, std::string, std::vector<std::int32_t>,
                                  std::vector<double>, std::vector<std::string>>;
// Has to come before the TYPED_TEST blocks, which are created once per type in this list.
TYPED_TEST_SUITE(RecordKindTest, ValueTypes);

TYPED_TEST(RecordKindTest, StocklyEntryRoundTrips)
{
    const auto values = Samples<TypeParam>::values();
    TStocklyEntry<TypeParam> entry;
    entry.isRealTime = true;
    entry.segments[{300, 400}] = {{300, values[2]}, {350, values[3]}};
    // Two items share the key 100 and both must survive. Items form a sequence, unlike spans,
    // where a repeat is dropped.
    entry.segments[{100, 200}] = {{100, values[0]}, {100, values[1]}, {200, values[2]}};
    const RecordBytes bytes = encodedEntry(entry);

    TStocklyEntry<TypeParam> decoded;
    std::int32_t pos = 0;
    ASSERT_TRUE(decoded.decode(bytes, pos));
    EXPECT_EQ(static_cast<std::size_t>(pos), bytes.size());
    EXPECT_TRUE(decoded.isRealTime);
    EXPECT_EQ(decoded.segments, entry.segments);
    EXPECT_EQ(encodedEntry(decoded), bytes);

    // An entry without segments still writes its flag and count.
    EXPECT_EQ(encodedEntry(TStocklyEntry<TypeParam>()), fromHex("00 00 00 00 00"));
}

// Leaves the flag at its default, while the TStocklyEntry test sets it, so both flag values make
// the round trip.
TYPED_TEST(RecordKindTest, DailyEntryRoundTrips)
{
    const auto values = Samples<TypeParam>::values();
    TDailyEntry<TypeParam> entry;
    entry.values["600001"] = values[1];
    entry.values["000001"] = values[0];
    entry.values["600000"] = values[3];
    const RecordBytes bytes = encodedEntry(entry);

    TDailyEntry<TypeParam> decoded;
    std::int32_t pos = 0;
    ASSERT_TRUE(decoded.decode(bytes, pos));
    EXPECT_FALSE(decoded.isRealTime);
    EXPECT_EQ(decoded.values, entry.values);
    EXPECT_EQ(encodedEntry(decoded), bytes);

    // No values: no bytes at all, and no bytes read back as an empty entry.
    const TDailyEntry<TypeParam> empty;
    EXPECT_TRUE(encodedEntry(empty).empty());
    TDailyEntry<TypeParam> fromNothing;
    pos = 0;
    EXPECT_TRUE(fromNothing.decode(RecordBytes(), pos));
    EXPECT_TRUE(fromNothing.values.empty());
}

} // namespace
