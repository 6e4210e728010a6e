/*
 * Checks the order, the text form and the byte form of TStocklyKey. The order must be strict and
 * consistent, since a std::set relies on it here to tell keys apart, and the byte form must read
 * back to the same fields and refuse a record that is cut short.
 */
#include "data/cache/TStocklyKey.h"

#include <climits>
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

namespace {

using client2::data::RecordBytes;
using client2::data::TStocklyKey;

// compare promises a sign, not a size, so its result is reduced to -1, 0 or 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(TStocklyKeyTest, OrdersByMetaFieldDateMarketThenCode)
{
    struct Case
    {
        const char *name;
        TStocklyKey left;
        TStocklyKey right;
        int expected;
    };
    // In most pairs the later fields point the other way, so a wrong order of comparison flips the
    // result: meta 19 comes before 20 although its market, code, field and date are all larger.
    const Case cases[] = {
        {"Equal", {"SH", "600000", 20, 3, 0}, {"SH", "600000", 20, 3, 0}, 0},
        {"MetaBeatsAll", {"SZ", "999999", 19, 9, 9}, {"SH", "000001", 20, 0, 0}, -1},
        {"FieldBeforeDate", {"SH", "1", 20, 4, 0}, {"SH", "1", 20, 3, 9}, 1},
        {"DateBeforeMarket", {"SZ", "1", 20, 3, 1}, {"SH", "1", 20, 3, 2}, -1},
        {"MarketAfterNumbers", {"SZ", "000001", 20, 3, 0}, {"SH", "600000", 20, 3, 0}, 1},
        {"CodeLast", {"SH", "600001", 20, 3, 0}, {"SH", "600000", 20, 3, 0}, 1},
        // A subtraction overflows on these.
        {"ExtremeDates", {"SH", "1", 20, 3, INT_MIN}, {"SH", "1", 20, 3, INT_MAX}, -1},
        {"ExtremeMetas", {"SH", "1", INT_MAX, 3, 0}, {"SH", "1", -2, 3, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(c.left.compare(c.right)), c.expected);
        EXPECT_EQ(sign(c.right.compare(c.left)), -c.expected);
        EXPECT_EQ(c.left < c.right, c.expected < 0);
        EXPECT_EQ(c.left == c.right, c.expected == 0);
    }
}

TEST(TStocklyKeyTest, DayKeyAndTimelessKeyAreDistinct)
{
    const TStocklyKey timeless("SH", "600000", 20, 3, 0);
    const TStocklyKey day("SH", "600000", 20, 3, 1325347200);
    EXPECT_FALSE(timeless == day);
    EXPECT_EQ(timeless.toString(), "SH-600000-20-3-0");
    EXPECT_EQ(day.toString(), "SH-600000-20-3-1325347200");
    EXPECT_EQ(TStocklyKey("SZ", "000001", INT32_MIN, INT32_MAX, -1).toString(),
              "SZ-000001--2147483648-2147483647--1");

    // The third key repeats the first, so the set keeps two: neither less than the other means
    // equal.
    std::set<TStocklyKey> keys {timeless, day, TStocklyKey("SH", "600000", 20, 3, 0)};
    EXPECT_EQ(keys.size(), 2u);
}

TEST(TStocklyKeyTest, ByteFormGoldenAndBack)
{
    const TStocklyKey key("SH", "600000", 1, 2, 3);
    RecordBytes bytes;
    std::int32_t pos = 0;
    // The length is 4 + 2 for the market, 4 + 6 for the code and 3 * 4 for the numbers, 28 in all.
    key.encode(bytes, pos);
    // From Python: struct ">i" lengths and numbers around the texts.
    const RecordBytes golden
        = {0x00, 0x00, 0x00, 0x02, 'S',  'H',  0x00, 0x00, 0x00, 0x06, '6',  '0',  '0',  '0',
           '0',  '0',  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03};
    EXPECT_EQ(bytes, golden);
    EXPECT_EQ(pos, 28);

    TStocklyKey decoded;
    // encode left pos at 28, and decode reads from pos, so it goes back to the start.
    pos = 0;
    ASSERT_TRUE(decoded.decode(bytes, pos));
    EXPECT_EQ(pos, 28);
    EXPECT_EQ(decoded.market, "SH");
    EXPECT_EQ(decoded.code, "600000");
    EXPECT_EQ(decoded.metaId, 1);
    EXPECT_EQ(decoded.fieldId, 2);
    EXPECT_EQ(decoded.date, 3);

    // Every shorter prefix, from 0 to 27 bytes, must be refused, including those that end inside a
    // length or a number.
    for (std::size_t length = 0; length < golden.size(); ++length) {
        RecordBytes cut = golden;
        cut.resize(length);
        TStocklyKey partial;
        pos = 0;
        EXPECT_FALSE(partial.decode(cut, pos)) << length;
    }
}

} // namespace
