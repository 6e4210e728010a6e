/*
 * Checks the series codec in its two modes: mode 0, which writes scaled differences as stop-bit
 * numbers, and mode 1, which writes a block of plain big-endian values, compressed in the largest
 * example. Overloaded encode() and decode() helpers let shared templates run the same steps for
 * the different value types. Golden bytes fix the format, and cut or false input must be refused
 * without large allocations, which a replaced global operator new measures. A second, slower
 * decoder built on the general stop-bit reader serves as reference for random columns, and random
 * round trips close the set.
 */
#include "data/fast/SeriesCodec.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include <gtest/gtest.h>

#include "data/fast/StopBitInteger.h"
#include "support/FloatCompare.h"

// The largest single allocation while a watch is open, so a count read from
// input that sizes a container shows up even where the machine would grant
// the memory.
namespace {
// Both are atomic because any thread may allocate. Their constant initialisation also means that
// operator new can read them before other static objects are set up.
std::atomic<bool> g_watching {false};
std::atomic<std::size_t> g_largest {0};
} // namespace

// Replaces the allocator for the whole test program, so containers inside the codec are measured
// too. The size is recorded before malloc() is tried, so an oversized request counts even if it
// then fails. A request for zero bytes becomes one byte, since new must not return null.
void *operator new(std::size_t size)
{
    if (g_watching.load(std::memory_order_relaxed) && size > g_largest.load(std::memory_order_relaxed))
        g_largest.store(size, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Must pair with the malloc() above; the library's own delete need not accept such a pointer.
void operator delete(void *p) noexcept
{
    std::free(p);
}

// The compiler may call this form when it knows the size, so it has to be replaced together with
// the other one.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using data::fast::SeriesCodec;
using Bytes = std::vector<unsigned char>;
using IntList = std::vector<std::vector<int>>;
using DoubleList = std::vector<std::vector<double>>;
using Int64List = std::vector<std::vector<std::int64_t>>;
using StringTable = std::vector<std::vector<std::string>>;

// Opens the measurement for its own lifetime. The state is global, so watches must not overlap: a
// second one would reset the first one's maximum and end its measurement on destruction.
class AllocationWatch
{
public:
    AllocationWatch()
    {
        // Cleared before watching starts, so that nothing recorded earlier counts.
        g_largest = 0;
        g_watching = true;
    }
    ~AllocationWatch() { g_watching = false; }
    std::size_t largest() const { return g_largest; }
};

// Overloads so one table runner serves every value type.
void encode(const SeriesCodec &c, Bytes &out, const std::vector<int> &v, int u, int p)
{
    c.encodeIntSeries(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::int64_t> &v, int u, int p)
{
    c.encodeInt64Series(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const std::vector<double> &v, int u, int p)
{
    c.encodeDoubleSeries(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const IntList &v, int u, int p)
{
    c.encodeIntSeriesList(out, v, u, p);
}
void encode(const SeriesCodec &c, Bytes &out, const DoubleList &v, int u, int p)
{
    c.encodeDoubleSeriesList(out, v, u, p);
}
// Strings are neither scaled nor divided. Unit and precision are accepted so that the shared
// templates can call every overload alike.
void encode(const SeriesCodec &c, Bytes &out, const std::vector<std::string> &v, int, int)
{
    c.writeStringVector(out, v);
}
void encode(const SeriesCodec &c, Bytes &out, const StringTable &v, int, int)
{
    c.writeStringTable(out, v);
}
void encode(const SeriesCodec &c, Bytes &out, const Int64List &v, int u, int p)
{
    c.encodeInt64SeriesList(out, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, Int64List &v, int u, int p)
{
    return c.decodeInt64SeriesList(in, pos, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, std::vector<int> &v, int u, int p)
{
    return c.decodeIntSeries(in, pos, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, std::vector<std::int64_t> &v, int u, int p)
{
    return c.decodeInt64Series(in, pos, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, std::vector<double> &v, int u, int p)
{
    return c.decodeDoubleSeries(in, pos, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, IntList &v, int u, int p)
{
    return c.decodeIntSeriesList(in, pos, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, DoubleList &v, int u, int p)
{
    return c.decodeDoubleSeriesList(in, pos, v, u, p);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, std::vector<std::string> &v, int, int)
{
    return c.readStringVector(in, pos, v);
}
bool decode(const SeriesCodec &c, const Bytes &in, int &pos, StringTable &v, int, int)
{
    return c.readStringTable(in, pos, v);
}

// Exact comparison for the types that come back unchanged. Overload resolution prefers the
// non-template versions below for doubles.
template<typename T> void expectSame(const T &expected, const T &actual)
{
    EXPECT_EQ(expected, actual);
}

void expectSame(const std::vector<double> &expected, const std::vector<double> &actual)
{
    // A size mismatch must leave the function here, or the loop would index past the shorter
    // vector.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEARLY(expected[i], actual[i]);
}

void expectSame(const DoubleList &expected, const DoubleList &actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expectSame(expected[i], actual[i]);
}

// Values and decoded are separate because scaling can lose digits: 0.25 at precision 1 is stored
// as 2 and comes back as 0.2. The unit and precision aren't part of the bytes, so the decoder
// needs the same pair as the encoder.
template<typename T> struct GoldenCase
{
    const char *name;
    T values;
    int unit;
    int precision;
    Bytes bytes;
    T decoded; // what the bytes decode to
};

// Encodes (behind a byte already in the output), compares with the oracle's
// bytes, then decodes them between two foreign bytes.
template<typename T> void runGolden(const std::vector<GoldenCase<T>> &cases, int mode = 0)
{
    const SeriesCodec codec(mode);
    for (const GoldenCase<T> &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        // The byte put in front shows that encoding appends instead of replacing the output. It is
        // taken off again before the comparison. Mode 1 is run on an empty output.
        if (mode == 0)
            out.push_back(0xEE);
        encode(codec, out, c.values, c.unit, c.precision);
        if (mode == 0)
            out.erase(out.begin());
        EXPECT_EQ(out, c.bytes);

        Bytes held = {0xEE};
        held.insert(held.end(), c.bytes.begin(), c.bytes.end());
        // 0x85 has its top bit set and so is a complete number. A decoder that reads one number
        // too many would not fail on it, but the position check below would notice.
        held.push_back(0x85);
        int pos = 1;
        T decoded;
        ASSERT_TRUE(decode(codec, held, pos, decoded, c.unit, c.precision));
        EXPECT_EQ(pos, static_cast<int>(held.size()) - 1);
        expectSame(c.decoded, decoded);
    }
}

// The scale is not simply ten to the power of the precision. Precision 2 gives 10000, the same as
// precision 4, and from 8 to 10 the scale stays at 100000000.
TEST(SeriesCodecTest, ScaleTable)
{
    const std::int64_t expected[]
        = {1, 10, 10000, 1000, 10000, 100000, 1000000, 10000000, 100000000, 100000000, 100000000};
    for (int precision = 0; precision <= 10; ++precision)
        EXPECT_EQ(SeriesCodec::scaleOf(precision), expected[precision]) << precision;
}

// Golden bytes: the examples of the format and a Python implementation of
// its rules (IEEE doubles, no contraction).
TEST(SeriesCodecTest, IntSeriesGolden)
{
    // Numbers carry seven bits per byte, high part first, with 0x80 marking the last byte and 0x40
    // in the first byte marking a negative value. The first value is not divided by the unit;
    // later ones are stored as the difference divided by it. For 1000, 1500, 1200 with unit 100
    // this gives 1000 as 07 E8, then 5 as 85 and -3 as C3.
    runGolden<std::vector<int>>({
        {"empty", {}, 1, 0, {0x80}, {}},
        // Day tags counted in days: the deltas are 1 and 2 days.
        {"time tags",
         {1704067200, 1704153600, 1704326400},
         86400,
         0,
         {0x83, 0x06, 0x2C, 0x48, 0x01, 0x80, 0x81, 0x82},
         {1704067200, 1704153600, 1704326400}},
        {"unit 100", {1000, 1500, 1200}, 100, 0, {0x83, 0x07, 0xE8, 0x85, 0xC3}, {1000, 1500, 1200}},
        {"precision 2 scales by 10000", {3}, 1, 2, {0x81, 0x01, 0x6A, 0xB0}, {3}},
        {"precision 3 scales by 1000", {3}, 1, 3, {0x81, 0x17, 0xB8}, {3}},
    });
}

TEST(SeriesCodecTest, DoubleAndInt64SeriesGolden)
{
    // 0x40 in the first byte is the sign, so a number whose leading seven bits would set it gets a
    // zero byte in front. The difference of 100 is 0x64 and becomes 00 E4; written as E4 alone it
    // would read as -36.
    runGolden<std::vector<double>>({
        // 10.51 - 10.5 scales to 99.99999999999787 and is written as 100.
        {"prices",
         {10.5, 10.51, 10.48},
         1,
         2,
         {0x83, 0x06, 0x34, 0xA8, 0x00, 0xE4, 0x42, 0xAC},
         {10.5, 10.51, 10.48}},
        // 2.5 is written as 2 and -2.5 as -2: the guard is no rounding.
        {"guard truncates", {0.25, 0.0}, 1, 1, {0x82, 0x82, 0xC2}, {0.2, 0.0}},
        {"precision 9", {1.5}, 1, 9, {0x81, 0x00, 0x47, 0x43, 0x23, 0x80}, {1.5}},
        {"precision 10", {1.5}, 1, 10, {0x81, 0x00, 0x47, 0x43, 0x23, 0x80}, {1.5}},
    });
    // The last step, from 5000000001 to -7, is -5000000008. The difference needs more than 32 bits
    // just as the values do, so 64-bit arithmetic has to hold throughout.
    runGolden<std::vector<std::int64_t>>({
        {"beyond 32 bits",
         {5000000000LL, 5000000001LL, -7},
         1,
         0,
         {0x83, 0x12, 0x50, 0x17, 0x64, 0x80, 0x81, 0x52, 0x50, 0x17, 0x64, 0x88},
         {5000000000LL, 5000000001LL, -7}},
    });
}

TEST(SeriesCodecTest, DecodingTruncatesEachQuotient)
{
    // Stored 15 and 7 at precision 1: 15 / 10 = 1, then 1 + 7 / 10 = 1.
    const SeriesCodec codec;
    // Truncating the sum instead of the parts would turn 1.5 + 0.7 into 2. The doubles decoded
    // from the same bytes keep the fractions and do reach 2.2.
    const Bytes held = {0x82, 0x8F, 0x87};
    int pos = 0;
    std::vector<int> ints;
    ASSERT_TRUE(codec.decodeIntSeries(held, pos, ints, 1, 1));
    EXPECT_EQ(ints, (std::vector<int> {1, 1}));
    pos = 0;
    std::vector<double> doubles = {9.0};
    ASSERT_TRUE(codec.decodeDoubleSeries(held, pos, doubles, 1, 1));
    // Decoders append to what the target holds.
    expectSame(std::vector<double> {9.0, 1.5, 2.2}, doubles);
}

// A list starts with its count and then a common length, or -1 (C1) when each series brings its
// own length. The first series is stored as it is, later ones as differences from the series
// before, position by position. Where the earlier series is shorter, its last value is the base:
// for 1, 2 followed by 3, 4, 10 the stored numbers are 2, 2 and 10 - 2 = 8. After an empty series
// the base is 0.
TEST(SeriesCodecTest, SeriesListsGolden)
{
    runGolden<IntList>({
        {"empty list", {}, 1, 0, {0x80, 0x80}, {}},
        {"common length",
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
         1,
         0,
         {0x83, 0x83, 0x81, 0x82, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"own lengths",
         {{1, 2, 3}, {5, 6}},
         1,
         0,
         {0x82, 0xC1, 0x83, 0x81, 0x82, 0x83, 0x82, 0x84, 0x84},
         {{1, 2, 3}, {5, 6}}},
        {"longer than its predecessor",
         {{1, 2}, {3, 4, 10}},
         1,
         0,
         {0x82, 0xC1, 0x82, 0x81, 0x82, 0x83, 0x82, 0x82, 0x88},
         {{1, 2}, {3, 4, 10}}},
        // (5 - 0) / 2 = 2.5 and 7 / 2 = 3.5 truncate to 2 and 3, which decode
        // to 4 and 6.
        {"after an empty series", {{}, {5, 7}}, 2, 0, {0x82, 0xC1, 0x80, 0x82, 0x82, 0x83}, {{}, {4, 6}}},
    });
    runGolden<DoubleList>({
        {"doubles",
         {{1.25, 2.5}, {1.5}},
         1,
         2,
         {0x82, 0xC1, 0x82, 0x00, 0x61, 0xD4, 0x01, 0x43, 0xA8, 0x81, 0x13, 0xC4},
         {{1.25, 2.5}, {1.5}}},
    });
}

// A string is its length as a stop-bit number followed by its raw bytes, so text bytes above 0x7F
// don't act as stop marks. Tables use the same common width or -1 as series lists, but rows are
// written in full, with no reference to the row before.
TEST(SeriesCodecTest, StringsGolden)
{
    const std::string gbkName = "\xC6\xBD\xB0\xB2";
    runGolden<std::vector<std::string>>({
        {"empty", {}, 0, 0, {0x80}, {}},
        {"codes and names",
         {"600000", gbkName, ""},
         0,
         0,
         {0x83, 0x86, 0x36, 0x30, 0x30, 0x30, 0x30, 0x30, 0x84, 0xC6, 0xBD, 0xB0, 0xB2, 0x80},
         {"600000", gbkName, ""}},
    });
    runGolden<StringTable>({
        {"empty", {}, 0, 0, {0x80, 0x80}, {}},
        {"equal rows",
         {{"a", "bc"}, {"", "d"}},
         0,
         0,
         {0x82, 0x82, 0x81, 0x61, 0x82, 0x62, 0x63, 0x80, 0x81, 0x64},
         {{"a", "bc"}, {"", "d"}}},
        {"unequal rows",
         {{"a"}, {"b", "c"}, {}},
         0,
         0,
         {0x83, 0xC1, 0x81, 0x81, 0x61, 0x82, 0x81, 0x62, 0x81, 0x63, 0x80},
         {{"a"}, {"b", "c"}, {}}},
    });
}

// A block opens with its total length, counting those four bytes, and a flag byte that is 1 for
// compressed content. Two integers give 4 + 1 + 4 for the count + 8 = 17, or 0x11. That case
// passes unit 7 and precision 3, yet 1 and -1 are stored unchanged, so this mode ignores both.
TEST(SeriesCodecTest, RawBlockModeGolden)
{
    // Python: struct.pack of the payload, zlib.compress above 512 bytes.
    runGolden<std::vector<int>>(
        {
            {"empty", {}, 1, 0, {0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00}, {}},
            {"two ints",
             {1, -1},
             7,
             3,
             {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF,
              0xFF},
             {1, -1}},
            {"804-byte payload compressed",
             std::vector<int>(200, 7),
             1,
             0,
             {0x00, 0x00, 0x00, 0x1B, 0x01, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x38, 0xC1, 0xC0, 0xC0,
              0xC0, 0x3E, 0x8A, 0x47, 0xF1, 0x28, 0xC6, 0x8E, 0x01, 0xFB, 0x8A, 0x06, 0x41},
             std::vector<int>(200, 7)},
        },
        1);
    // The double is stored with its high half first, 3F F8 in front, unlike the disk records,
    // which put the low half first.
    runGolden<std::vector<double>>({{"one double",
                                     {1.5},
                                     1,
                                     2,
                                     {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3F, 0xF8, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00},
                                     {1.5}}},
                                   1);
    // The length is 4 + 1 + 4 count + 4 for the -1 marker + 4 length + 8 value + 4 length = 29, or
    // 0x1D. The empty series costs its length field and nothing more.
    runGolden<Int64List>(
        {{"own lengths",
          {{-2}, {}},
          1,
          0,
          {0x00, 0x00, 0x00, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
           0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00},
          {{-2}, {}}}},
        1);
    // The second series is stored as 5, not as the difference 1: this mode keeps plain values in
    // lists too.
    runGolden<IntList>({{"common length",
                         {{4}, {5}},
                         1,
                         0,
                         {0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                          0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05},
                         {{4}, {5}}}},
                       1);
}

// Every cut of a good column, and columns whose counts lie, fail: nothing
// is appended, the position goes to the end, and no count sizes anything
// beyond the bytes held.
template<typename T>
void expectRefused(const SeriesCodec &codec, const Bytes &held, int unit = 1, int precision = 0)
{
    // Parentheses make this one default element rather than an element of value 1. Starting with
    // content lets the comparison below detect a decoder that clears the target as well as one
    // that appends to it.
    T target(1);
    const T before = target;
    int pos = 0;
    AllocationWatch watch;
    const bool ok = decode(codec, held, pos, target, unit, precision);
    // Read before the assertions, since those may allocate while the watch is still open.
    const std::size_t largest = watch.largest();
    EXPECT_FALSE(ok);
    EXPECT_EQ(pos, static_cast<int>(held.size()));
    EXPECT_TRUE(target == before);
    // Leaves room for small working buffers but grows with the input alone. Seven bytes allow 4096
    // + 448 = 4544, while 2147483647 integers would ask for about 8 GB.
    EXPECT_LE(largest, 4096u + 64 * held.size());
}

// Cut 0 is included, so empty input must be refused as well; the loop stops before the full
// length, which would decode.
template<typename T> void expectEveryCutRefused(const SeriesCodec &codec, const T &values)
{
    Bytes whole;
    // Precision 2 makes the stored numbers longer, so that cuts fall inside numbers and not just
    // between them. The loop must decode with the same pair.
    encode(codec, whole, values, 1, 2);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        expectRefused<T>(codec, Bytes(whole.begin(), whole.begin() + cut), 1, 2);
    }
}

TEST(SeriesCodecTest, TruncatedColumnsAreRefused)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const SeriesCodec codec(mode);
        // Mixes signs and sizes so that the differences take several bytes and change direction.
        expectEveryCutRefused(codec, std::vector<int> {1, 300, -5, 70000});
        expectEveryCutRefused(codec, std::vector<double> {10.5, 10.51, 10.48});
        expectEveryCutRefused(codec, IntList {{1, 2, 3}, {5, 6}});
        expectEveryCutRefused(codec, DoubleList {{1.5}, {2.5}});
    }
    const SeriesCodec codec;
    expectEveryCutRefused(codec, std::vector<std::string> {"600000", "", "ab"});
    expectEveryCutRefused(codec, StringTable {{"a", "bc"}, {"", "d"}});
    expectEveryCutRefused(codec, StringTable {{"a"}, {"b", "c"}, {}});
}

TEST(SeriesCodecTest, LyingCountsAreRefused)
{
    const Bytes count2g = {0x07, 0x7F, 0x7F, 0x7F, 0xFF}; // 2^31 - 1
    const Bytes countNegative = {0x47, 0x7F, 0x7F, 0x7F, 0xFF}; // -(2^31 - 1)
    // Takes the head by value, so the shared count prefixes can be reused from one case to the
    // next.
    auto then = [](Bytes head, const Bytes &tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const SeriesCodec scaled;
    SCOPED_TRACE("scaled delta");
    expectRefused<std::vector<int>>(scaled, then(count2g, {0x81, 0x81}));
    expectRefused<std::vector<double>>(scaled, then(countNegative, {0x81}));
    expectRefused<std::vector<int>>(scaled, {0x85, 0x81, 0x82, 0x83}); // five promised, three held
    expectRefused<IntList>(scaled, then(count2g, {0xC1, 0x81, 0x81}));
    // A common length of 0 means the series take no bytes at all, so comparing the count with the
    // bytes left can't be the sole test. The decoder needs a limit on the count itself.
    expectRefused<IntList>(scaled, then(count2g, {0x80})); // empty series beyond belief
    expectRefused<IntList>(scaled, then({0x82}, then(count2g, {0x81}))); // common length 2^31 - 1
    // Just -1 has a meaning as a negative common length; -2 must not be taken for it.
    expectRefused<IntList>(scaled, {0x81, 0xC2, 0x81}); // common length -2
    expectRefused<IntList>(scaled, then({0x81, 0xC1}, then(count2g, {0x81}))); // own length
    expectRefused<std::vector<std::string>>(scaled, then(count2g, {0x80, 0x80}));
    expectRefused<std::vector<std::string>>(scaled, {0x81, 0x85, 'a', 'b'}); // string longer than held
    expectRefused<StringTable>(scaled, then(count2g, {0xC1, 0x80}));
    expectRefused<StringTable>(scaled, then({0x81}, then(count2g, {0x80})));
    expectRefused<StringTable>(scaled, then(countNegative, {0x80}));

    const SeriesCodec raw(1);
    SCOPED_TRACE("raw block");
    // The block length 0x0D is correct here, 4 + 1 + 4 + 4, so the refusal has to come from the
    // count: one integer is held where 2147483647 are claimed.
    expectRefused<std::vector<int>>(
        raw, {0x00, 0x00, 0x00, 0x0D, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01});
    // One double is claimed but four of its eight bytes are there.
    expectRefused<std::vector<double>>(
        raw, {0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3F, 0xF8, 0x00, 0x00});
    expectRefused<std::vector<int>>(
        raw, {0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
    expectRefused<std::vector<int>>(raw, {0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}); // no room for the count
    // A total of 3 is less than the five header bytes it has to include, so subtracting the header
    // would go below zero.
    expectRefused<std::vector<int>>(raw, {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00});
    // The block claims 256 bytes while nine are held.
    expectRefused<std::vector<int>>(raw, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Flagged as compressed, but the content does not begin with a valid zlib header.
    expectRefused<std::vector<int>>(raw, {0x00, 0x00, 0x00, 0x0A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    expectRefused<IntList>(raw,
                           {0x00, 0x00, 0x00, 0x0D, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
    // Claims 1048576 series with their own lengths, yet no length follows. Creating the outer
    // vector before checking would take many megabytes and break the allocation limit.
    expectRefused<IntList>(raw,
                           {0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x10, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    expectRefused<IntList>(raw,
                           {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                            0x7F, 0xFF, 0xFF, 0xFF});
    // A single series is a plausible count, but its common length of 65536 has no bytes behind it.
    // Count and length must both be checked.
    expectRefused<IntList>(raw,
                           {0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00});
}

// Counterpart to the refused count of 2147483647 empty series: a limit set too low would fail
// here. The three bytes are 5000 as 27 88 and the common length 0 as 80.
TEST(SeriesCodecTest, EmptySeriesListsWithinTheLimitDecode)
{
    // Many empty series cost no bytes each; a plausible number still decodes.
    const SeriesCodec codec;
    Bytes held;
    codec.encodeIntSeriesList(held, IntList(5000), 1, 0);
    ASSERT_EQ(held.size(), 3u);
    int pos = 0;
    IntList list;
    ASSERT_TRUE(codec.decodeIntSeriesList(held, pos, list, 1, 0));
    EXPECT_EQ(list.size(), 5000u);

    Bytes table;
    codec.writeStringTable(table, StringTable(5000));
    pos = 0;
    StringTable rows;
    ASSERT_TRUE(codec.readStringTable(table, pos, rows));
    EXPECT_EQ(rows.size(), 5000u);
}

// The bytes hold the lengths -2, 0 and 1. A negative length uses up its own number and no text, so
// reading goes on in step and still finds the z.
TEST(SeriesCodecTest, NonPositiveStringLengthsLeaveTheStringEmpty)
{
    const SeriesCodec codec;
    const Bytes held = {0x83, 0xC2, 0x80, 0x81, 'z'};
    int pos = 0;
    std::vector<std::string> strings;
    ASSERT_TRUE(codec.readStringVector(held, pos, strings));
    EXPECT_EQ(strings, (std::vector<std::string> {"", "", "z"}));
    EXPECT_EQ(pos, 5);
}

// A series column read the long way, one number at a time through the
// general stop-bit reader, with the rebuild rules of the protocol: the
// oracle for the column decoders' own number reading.
template<typename T> struct SlowRebuild;
// Multiplies by the unit before dividing by the scale, and the order matters: a stored 500 with
// unit 7 and scale 1000 gives 3500 / 1000 = 3, while dividing first would give 0. Products and
// sums use unsigned types, where overflow wraps by definition; signed overflow would be undefined
// and make the reference useless for extreme numbers.
template<> struct SlowRebuild<int>
{
    static int first(std::int64_t r, std::int64_t s) { return static_cast<int>(r / s); }
    static int next(int base, std::int64_t r, int u, std::int64_t s)
    {
        const std::int64_t product
            = static_cast<std::int64_t>(std::uint64_t(r) * std::uint64_t(std::int64_t(u)));
        return static_cast<int>(std::uint32_t(base) + std::uint32_t(product / s));
    }
};
// Same rules in 64 bits. Quotients are still truncated one by one, but nothing is narrowed to 32
// bits.
template<> struct SlowRebuild<std::int64_t>
{
    static std::int64_t first(std::int64_t r, std::int64_t s) { return r / s; }
    static std::int64_t next(std::int64_t base, std::int64_t r, int u, std::int64_t s)
    {
        const std::int64_t product
            = static_cast<std::int64_t>(std::uint64_t(r) * std::uint64_t(std::int64_t(u)));
        return static_cast<std::int64_t>(std::uint64_t(base) + std::uint64_t(product / s));
    }
};
// The product stays an integer that wraps as above; conversion to double comes after it. Changing
// that order would change the last bits, which the comparison checks.
template<> struct SlowRebuild<double>
{
    static double first(std::int64_t r, std::int64_t s) { return double(r) / double(s); }
    static double next(double base, std::int64_t r, int u, std::int64_t s)
    {
        const std::int64_t product
            = static_cast<std::int64_t>(std::uint64_t(r) * std::uint64_t(std::int64_t(u)));
        return base + double(product) / double(s);
    }
};

// Gives the reference result and says whether the column is readable at all. The end is set on
// success alone, so callers must look at the return value first.
template<typename T> bool slowDecode(const Bytes &in, int unit, int precision, std::vector<T> &out, int &end)
{
    const std::int64_t scale = SeriesCodec::scaleOf(precision);
    int pos = 0;
    std::int32_t count = 0;
    // A number that ran into the end of the input lacks 0x80 in its last byte. The test for 0
    // comes first, so in[pos - 1] is looked at just after something was read. A number takes at
    // least one byte, which makes the bytes left an upper limit for the count.
    if (data::fast::readStopBitInt32(in, pos, count) == 0 || !(in[pos - 1] & 0x80) || count < 0
        || count > static_cast<std::int64_t>(in.size()) - pos)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int64_t r = 0;
        if (data::fast::readStopBitInt64(in, pos, r) == 0 || !(in[pos - 1] & 0x80))
            return false;
        // The unit applies from the second value on; the first is divided by the scale and nothing
        // else.
        out.push_back(i == 0 ? SlowRebuild<T>::first(r, scale)
                             : SlowRebuild<T>::next(out.back(), r, unit, scale));
    }
    end = pos;
    return true;
}

// Numbers of every length, overlong ones without a stop bit for more than
// ten bytes among them, ending at any distance from the end of the input.
Bytes randomColumn(std::mt19937 &generator)
{
    std::uniform_int_distribution<int> lengths(1, 14);
    std::uniform_int_distribution<int> bytes(0, 255);
    std::uniform_int_distribution<int> counts(0, 12);
    const int count = counts(generator);
    Bytes column;
    data::fast::writeStopBitInt32(column, count);
    // Writes one number more than the count announces. When the cut leaves it in place, the
    // decoder must stop before it, and the position check shows whether it did.
    for (int i = 0; i < count + 1; ++i) {
        const int length = lengths(generator);
        // The top bit is cleared in all bytes but the last, so the number has exactly the chosen
        // length whatever the random bits are.
        for (int b = 0; b < length; ++b)
            column.push_back(
                static_cast<unsigned char>((bytes(generator) & 0x7F) | (b + 1 == length ? 0x80 : 0)));
    }
    // Cut anywhere: the column may end inside a number or before its count.
    std::uniform_int_distribution<std::size_t> cut(1, column.size());
    column.resize(cut(generator));
    return column;
}

// Both decoders must first agree on whether the column is readable. For a refused column the fast
// one must leave its target empty and its position at the end; for a readable one, the end
// position and the values must match.
template<typename T>
void expectSameAsSlowDecode(const SeriesCodec &codec, const Bytes &column, int unit, int precision)
{
    std::vector<T> expected;
    int expectedEnd = 0;
    const bool readable = slowDecode(column, unit, precision, expected, expectedEnd);
    std::vector<T> decoded;
    int pos = 0;
    ASSERT_EQ(decode(codec, column, pos, decoded, unit, precision), readable);
    if (!readable) {
        EXPECT_TRUE(decoded.empty());
        EXPECT_EQ(pos, static_cast<int>(column.size()));
        return;
    }
    EXPECT_EQ(pos, expectedEnd);
    ASSERT_EQ(decoded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Bit for bit, doubles included: the same operations in the same order.
        EXPECT_EQ(std::memcmp(&decoded[i], &expected[i], sizeof(T)), 0) << i;
    }
}

TEST(SeriesCodecTest, ColumnDecodersReadNumbersAsTheStopBitReaderDoes)
{
    // The fixed seed makes a failing round repeatable with the same standard library; the trace
    // below names the round and the scaling.
    std::mt19937 generator(2024);
    const SeriesCodec codec;
    const struct
    {
        int unit;
        int precision;
    } scalings[] = {{1, 0}, {86400, 0}, {1, 2}, {7, 3}, {1, 8}, {-3, 1}};
    for (int round = 0; round < 2000; ++round) {
        const Bytes column = randomColumn(generator);
        for (const auto &scaling : scalings) {
            SCOPED_TRACE(testing::Message() << "round " << round << " unit " << scaling.unit << " precision "
                                            << scaling.precision);
            expectSameAsSlowDecode<int>(codec, column, scaling.unit, scaling.precision);
            expectSameAsSlowDecode<std::int64_t>(codec, column, scaling.unit, scaling.precision);
            expectSameAsSlowDecode<double>(codec, column, scaling.unit, scaling.precision);
        }
    }
}

// Complements the fixed examples with lengths from 0 to 40, including empty series and empty
// lists. Unit 1 and precision 0 make scaling neutral for integers, so they must come back exactly
// in both modes.
TEST(SeriesCodecTest, RandomRoundTrips)
{
    std::mt19937 generator(12345);
    std::uniform_int_distribution<int> ints(-2000000, 2000000);
    std::uniform_int_distribution<int> lengths(0, 40);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> series(lengths(generator));
        for (int &v : series)
            v = ints(generator);
        // The remainders keep lists at up to five series of up to four values, so unequal and
        // empty neighbours turn up often.
        IntList list(lengths(generator) % 6);
        for (auto &s : list) {
            s.resize(lengths(generator) % 5);
            for (int &v : s)
                v = ints(generator);
        }
        // Dividing whole numbers by 100 gives prices with at most two decimals, which the scale of
        // 10000 at precision 2 can hold.
        std::vector<double> prices(series.size());
        for (std::size_t i = 0; i < prices.size(); ++i)
            prices[i] = series[i] / 100.0;

        for (int mode : {0, 1}) {
            const SeriesCodec codec(mode);
            Bytes bytes;
            codec.encodeIntSeries(bytes, series, 1, 0);
            int pos = 0;
            std::vector<int> back;
            ASSERT_TRUE(codec.decodeIntSeries(bytes, pos, back, 1, 0));
            EXPECT_EQ(back, series);

            // Encoding appends, so leftover bytes would put the previous column in front of this
            // one.
            bytes.clear();
            codec.encodeIntSeriesList(bytes, list, 1, 0);
            pos = 0;
            IntList listBack;
            ASSERT_TRUE(codec.decodeIntSeriesList(bytes, pos, listBack, 1, 0));
            EXPECT_EQ(listBack, list);

            // Cents at precision 2 survive the scaling; the raw mode is exact.
            bytes.clear();
            codec.encodeDoubleSeries(bytes, prices, 1, 2);
            pos = 0;
            std::vector<double> pricesBack;
            ASSERT_TRUE(codec.decodeDoubleSeries(bytes, pos, pricesBack, 1, 2));
            ASSERT_EQ(pricesBack.size(), prices.size());
            // In mode 0 a price is rebuilt by adding to the one before it, so tiny rounding errors
            // can add up along the series. The tolerance allows for that but lies well below
            // 0.0001, the smallest step the scale stores, so a result off by one step still fails.
            for (std::size_t i = 0; i < prices.size(); ++i)
                EXPECT_NEAR(pricesBack[i], prices[i], 1e-6);
        }
    }
}

} // namespace
