/*
 * Checks StructValue, a record with a key of meta id, time tag, market and code plus a list of
 * typed values. Its static writers append a key to a byte buffer in one of three layouts, and the
 * matching readers move a cursor through the same bytes, changing nothing when the buffer is too
 * short. The ordering and equality functions work on the key alone, while compareFields also
 * compares values, using types and precisions from a template parser. The rounding of
 * quantizeDouble is checked on its own.
 */
#include "data/fast/aggregate/StructValue.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/RecordTemplates.h"
#include "kxlib/KxException.h"
#include "support/HexBytes.h"

using data::fast::StructValue;
using kxtest::fromHex;
using kxtest::toHex;

namespace {

// KeyWithTime holds the meta id, time tag, market, a length byte and the code. Key leaves out the
// time tag, and MarketKey keeps it but ends after the two market bytes.
enum class Layout { KeyWithTime, Key, MarketKey };

// Lets one table of cases drive the three writers. The writers take the byte order last, whereas
// the readers take it first.
void writeLayout(Layout layout, std::vector<unsigned char> &out, const StructValue &value, bool bigEndian)
{
    switch (layout) {
    case Layout::KeyWithTime:
        StructValue::writeKeyWithTime(out, value, bigEndian);
        break;
    case Layout::Key:
        StructValue::writeKey(out, value, bigEndian);
        break;
    case Layout::MarketKey:
        StructValue::writeMarketKey(out, value, bigEndian);
        break;
    }
}

bool readLayout(Layout layout, bool bigEndian, StructValue &value, const unsigned char *&cursor,
                const unsigned char *end)
{
    switch (layout) {
    case Layout::KeyWithTime:
        return StructValue::readKeyWithTime(bigEndian, value, cursor, end);
    case Layout::Key:
        return StructValue::readKey(bigEndian, value, cursor, end);
    case Layout::MarketKey:
        return StructValue::readMarketKey(bigEndian, value, cursor, end);
    }
    // Reached only for a value outside the enum. Without a default label, a compiler can still
    // warn when a new layout is not handled.
    return false;
}

struct KeyCase
{
    const char *name;
    Layout layout;
    bool bigEndian;
    StructValue record;
    // Python struct.pack of the layout.
    const char *hex;
};

// The meta id 20001 is 4e21 in hex, so it reads 00004e21 big-endian and 214e0000 little-endian;
// market and code bytes keep their order in both.
const KeyCase kKeyCases[] = {
    {"six-character code, big-endian",
     Layout::KeyWithTime,
     true,
     {20001, 20240102, "SH", "600000"},
     "00004e21 0134d6e6 5348 06 363030303030"},
    {"empty code, little-endian",
     Layout::KeyWithTime,
     false,
     {20001, -5, "SZ", ""},
     "214e0000 fbffffff 535a 00"},
    {"key without time", Layout::Key, true, {10007, 123, "BK", "B0001"}, "00002717 424b 05 4230303031"},
    {"market key, little-endian",
     Layout::MarketKey,
     false,
     {3, 93000, "SH", "ignored"},
     "03000000 486b0100 5348"},
};

TEST(StructValueTest, KeyLayoutsAppendGoldenBytesAndReadBack)
{
    for (const KeyCase &c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // The marker byte shows that the writers append to what the buffer already holds.
        std::vector<unsigned char> out {0xEE};
        writeLayout(c.layout, out, c.record, c.bigEndian);
        std::vector<unsigned char> expected = fromHex(c.hex);
        expected.insert(expected.begin(), 0xEE);
        EXPECT_EQ(toHex(out), toHex(expected));

        StructValue read;
        // Preset to tell a reader that leaves the code alone, as the market key reader must, from
        // one that clears it.
        read.code = "kept";
        const unsigned char *cursor = out.data() + 1;
        ASSERT_TRUE(readLayout(c.layout, c.bigEndian, read, cursor, out.data() + out.size()));
        EXPECT_EQ(cursor, out.data() + out.size());
        EXPECT_EQ(read.metaId, c.record.metaId);
        EXPECT_EQ(read.market, c.record.market);
        // The Key layout carries no time tag, so the 123 of its case is not written and the fresh
        // record ends with 0.
        EXPECT_EQ(read.timeTag, c.layout == Layout::Key ? 0 : c.record.timeTag);
        EXPECT_EQ(read.code, c.layout == Layout::MarketKey ? "kept" : c.record.code);
    }
}

TEST(StructValueTest, KeyReadersStopAtTheEndOfTheBuffer)
{
    for (const KeyCase &c : kKeyCases) {
        const std::vector<unsigned char> bytes = fromHex(c.hex);
        // Tries every proper prefix, from no bytes at all to one byte short of the key.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes");
            StructValue read(7, 8, "XX", "code");
            const unsigned char *cursor = bytes.data();
            EXPECT_FALSE(readLayout(c.layout, c.bigEndian, read, cursor, bytes.data() + size));
            // A failed read must leave cursor and record as they were, so a caller can try again
            // from the same place. keyText covers the four key fields in one comparison.
            EXPECT_EQ(cursor, bytes.data());
            EXPECT_EQ(read.keyText(), "market:XX,stock:code,time:8,datatype:7");
        }
    }
}

TEST(StructValueTest, KeyWritersRefuseCodesTheLengthByteCannotHold)
{
    std::vector<unsigned char> out {1, 2};
    const StructValue tooLong(1, 2, "SH", std::string(256, 'c'));
    // One length byte holds at most 255, so a code of 256 characters is refused, and the buffer
    // must keep just its two earlier bytes.
    EXPECT_THROW(StructValue::writeKeyWithTime(out, tooLong, true), kxexception::KxException);
    EXPECT_THROW(StructValue::writeKey(out, tooLong, true), kxexception::KxException);
    EXPECT_EQ(out, (std::vector<unsigned char> {1, 2}));

    StructValue::writeKey(out, StructValue(1, 2, "SH", std::string(255, 'c')), true);
    // Two bytes were there already; the key adds 4 for the meta id, 2 for the market, 1 for the
    // length and 255 for the code. The length byte therefore sits at offset 2 + 6.
    EXPECT_EQ(out.size(), 2u + 7 + 255);
    EXPECT_EQ(out[2 + 6], 255);

    // A short market is padded instead of read past its end.
    out.clear();
    StructValue::writeMarketKey(out, StructValue(1, 2, "S", ""), true);
    EXPECT_EQ(toHex(out), "00000001000000025300");
}

TEST(StructValueTest, TypedGettersAnswerOnlyForTheHeldType)
{
    StructValue record;
    record.values = {7,
                     1.5,
                     std::string("ab"),
                     std::vector<int> {1, 2},
                     std::vector<double> {0.5},
                     std::vector<std::string> {"x"}};
    // Runs one step past both ends, as -1 and 6 are not valid positions. The size is cast because
    // -1 compared with an unsigned size would become huge and end the loop at once.
    for (int index = -1; index <= static_cast<int>(record.values.size()); ++index) {
        SCOPED_TRACE(index);
        int i = -9;
        double d = -9;
        std::string s = "none";
        std::vector<int> vi {-9};
        std::vector<double> vd {-9};
        std::vector<std::string> vs {"none"};
        // The getters do not convert: the int 7 is not answered as a double. A getter that refuses
        // leaves its output alone, which the preset -9 and "none" make visible.
        EXPECT_EQ(record.getInt(index, i), index == 0);
        EXPECT_EQ(record.getDouble(index, d), index == 1);
        EXPECT_EQ(record.getString(index, s), index == 2);
        EXPECT_EQ(record.getIntVector(index, vi), index == 3);
        EXPECT_EQ(record.getDoubleVector(index, vd), index == 4);
        EXPECT_EQ(record.getStringVector(index, vs), index == 5);
        EXPECT_EQ(i, index == 0 ? 7 : -9);
        EXPECT_EQ(d, index == 1 ? 1.5 : -9);
        EXPECT_EQ(s, index == 2 ? "ab" : "none");
        EXPECT_EQ(vi, index == 3 ? std::vector<int>({1, 2}) : std::vector<int>({-9}));
        EXPECT_EQ(vd, index == 4 ? std::vector<double>({0.5}) : std::vector<double>({-9}));
        EXPECT_EQ(vs, index == 5 ? std::vector<std::string>({"x"}) : std::vector<std::string>({"none"}));
    }

    // A copy owns its values.
    StructValue copy = record;
    record.values[2] = std::string("changed");
    std::string s;
    ASSERT_TRUE(copy.getString(2, s));
    EXPECT_EQ(s, "ab");
}

TEST(StructValueTest, KeyComparisons)
{
    const StructValue base(5, 100, "SH", "600000");
    struct Case
    {
        StructValue other;
        bool sameKey;
        bool sameKeyAndTime;
        // Both directions are listed because a strict ordering needs them: false twice for equal
        // key and time, otherwise true in exactly one direction.
        bool baseLess;
        bool otherLess;
    };
    // The time tag counts after the meta id, so meta 4 at time 900 comes before meta 5 at time
    // 100. A code that is a prefix of another, 60000 of 600000, comes first.
    const Case cases[] = {
        {{5, 100, "SH", "600000"}, true, true, false, false},
        {{5, 101, "SH", "600000"}, true, false, true, false},
        {{5, 99, "SH", "600000"}, true, false, false, true},
        {{5, 100, "SZ", "600000"}, false, false, true, false},
        // The market orders before the code and the meta.
        {{1, 1, "SZ", "000001"}, false, false, true, false},
        {{5, 100, "SH", "600001"}, false, false, true, false},
        {{4, 900, "SH", "600000"}, false, false, false, true},
        {{5, 100, "SH", "60000"}, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.other.keyText());
        EXPECT_EQ(StructValue::sameKey(base, c.other), c.sameKey);
        EXPECT_EQ(StructValue::sameKeyAndTime(base, c.other), c.sameKeyAndTime);
        EXPECT_EQ(StructValue::keyLess(base, c.other), c.baseLess);
        EXPECT_EQ(StructValue::keyLess(c.other, base), c.otherLess);
    }
    EXPECT_EQ(base.keyText(), "market:SH,stock:600000,time:100,datatype:5");
}

TEST(StructValueTest, SameDayUsesTheLocalCalendarDay)
{
    // The test runs in Asia/Shanghai: 2024-01-02 00:00:00 local is 1704124800.
    const StructValue morning(5, 1704124800, "SH", "600000");
    struct Case
    {
        StructValue other;
        bool sameDay;
    };
    // The local day runs from 1704124800 to 1704211199. It starts at 16:00 UTC of the previous
    // date, so a comparison by UTC days would get the first and the third case wrong.
    const Case cases[] = {
        {{5, 1704211199, "SH", "600000"}, true},
        {{5, 1704211200, "SH", "600000"}, false},
        {{5, 1704124799, "SH", "600000"}, false},
        {{5, 1704200000, "SH", "000001"}, true}, // the code is not compared
        {{5, 1704200000, "SZ", "600000"}, false},
        {{6, 1704200000, "SH", "600000"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.other.keyText());
        EXPECT_EQ(StructValue::sameDay(morning, c.other), c.sameDay);
    }
}

TEST(StructValueTest, QuantizeDoubleUsesExactPowersAndRoundsHalfAwayFromZero)
{
    struct Case
    {
        double x;
        int unit;
        int precision;
        std::int64_t expected;
    };
    // The result is x * 10^precision / unit, rounded: 7.5 with unit 5 and precision 1 gives 75 / 5
    // = 15. Results outside the 64-bit range stop at its ends and NaN becomes 0, because
    // converting such doubles directly is undefined in C++.
    const Case cases[] = {
        {2.5, 1, 0, 3},
        {-2.5, 1, 0, -3},
        {-0.4, 1, 0, 0},
        {10.51, 1, 2, 1051}, // 1050.9999999999998 before rounding
        {10.48, 1, 2, 1048},
        {1.0, 1, 2, 100}, // an exact power, not the codec's scale of 10000 for precision 2
        {1.0, 1, 3, 1000},
        {7.5, 5, 1, 15},
        {123.456, 1, 9, 123456000000},
        {1.5, 1, 12, 1500000000000},
        {1e300, 1, 0, std::numeric_limits<std::int64_t>::max()},
        {-1e300, 1, 0, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " unit " << c.unit << " precision " << c.precision);
        EXPECT_EQ(data::fast::quantizeDouble(c.x, c.unit, c.precision), c.expected);
    }
}

class CompareFieldsTest : public testing::Test
{
protected:
    // The string vector at index 5 is the same for every record built here, so it cannot be the
    // cause of a difference.
    static StructValue mixed(const std::string &code, int count, double price, const std::string &name,
                             std::vector<int> ladder, std::vector<double> weights)
    {
        StructValue record(22, 1, "SH", code);
        record.values = {count, price, name, ladder, weights, std::vector<std::string> {"t"}};
        return record;
    }

    // Handed to compareFields directly, so these tests do not depend on the process-wide parser.
    boost::shared_ptr<data::fast::XmlTemplateParser> m_parser = kxtest::recordTemplates();
};

TEST_F(CompareFieldsTest, ReportsDifferingFieldsByCategory)
{
    const StructValue base = mixed("600000", 1, 10.5, "a", {1, 2}, {1.0, 2.0});
    StructValue shorter = base;
    shorter.values.resize(3);
    StructValue prices(23, 1, "SH", "600000");
    prices.values = {1.2341, 1.234};
    // The time tag 2 differs from the 1 in prices, yet the fields are still compared: the time is
    // not part of the key check.
    StructValue pricesOther(23, 2, "SH", "600000");
    pricesOther.values = {1.2344, 1.2349};

    struct Case
    {
        const char *name;
        StructValue lhs;
        StructValue rhs;
        // Positions in values, counted from 0 and not field ids; diffs uses the same counting.
        std::vector<int> indexes;
        bool same;
        std::vector<int> diffs;
    };
    // Doubles are compared after scaling and rounding: at precision 3, 1.2341 and 1.2344 both
    // become 1234, but 1.234 and 1.2349 become 1234 and 1235. Another code, or an index outside
    // either record, gives false without adding to diffs, so empty diffs do not mean equal
    // records; the returned bool decides.
    const Case cases[] = {
        {"equal records",
         base,
         mixed("600000", 1, 10.5, "a", {1, 2}, {1.0, 2.0}),
         {0, 1, 2, 3, 4, 5},
         true,
         {}},
        // Vector fields take precision 10 from the templates.
        {"doubles equal after quantizing",
         base,
         mixed("600000", 1, 10.504, "a", {1, 2}, {1.00000000004, 2.0}),
         {1, 4},
         true,
         {}},
        {"int, string and vectors differ",
         base,
         mixed("600000", 2, 10.5, "b", {1, 3}, {1.0, 2.0006}),
         {0, 1, 2, 3, 4},
         false,
         {0, 2, 3, 4}},
        {"vector lengths differ",
         base,
         mixed("600000", 1, 10.5, "a", {1, 2, 3}, {1.0}),
         {3, 4},
         false,
         {3, 4}},
        {"precision 3: 1.2341 and 1.2344 equal, 1.234 and 1.2349 not",
         prices,
         pricesOther,
         {0, 1},
         false,
         {1}},
        {"other code", base, mixed("600001", 1, 10.5, "a", {1, 2}, {1.0, 2.0}), {0}, false, {}},
        {"index beyond lhs stops the comparison", shorter, base, {0, 3, 2}, false, {}},
        {"index beyond rhs stops the comparison", base, shorter, {2, 0, 4, 1}, false, {}},
        {"negative index", base, base, {-1}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 99 must stay in front because compareFields appends; a caller that reuses the vector
        // has to clear it first.
        std::vector<int> diffs {99};
        EXPECT_EQ(StructValue::compareFields(c.lhs, c.rhs, m_parser, c.indexes, diffs), c.same);
        std::vector<int> expected {99};
        expected.insert(expected.end(), c.diffs.begin(), c.diffs.end());
        EXPECT_EQ(diffs, expected);
    }
}

TEST_F(CompareFieldsTest, TemplateGapsAndWrongTypesPropagate)
{
    StructValue unknown(777, 1, "SH", "600000");
    unknown.values = {1};
    std::vector<int> diffs;
    // Comparing a record with itself is no shortcut: the template lookup still runs and fails.
    EXPECT_EQ(kxtest::thrownText([&] { StructValue::compareFields(unknown, unknown, m_parser, {0}, diffs); }),
              "无法找到metaId: 777 ！");

    StructValue wrong = mixed("600000", 1, 10.5, "a", {}, {});
    wrong.values[0] = 1.0;
    // The held type is checked against the template and not just against the other record, so two
    // equal doubles in an int field still throw.
    EXPECT_THROW(StructValue::compareFields(wrong, wrong, m_parser, {0}, diffs), boost::bad_any_cast);
}

} // namespace
