/*
 * Checks how TDailyKey orders and how it prints. Each pair of keys goes through compare both ways
 * round, and operator< and operator== must agree with its sign.
 */
#include "data/cache/TDailyKey.h"

#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

using client2::data::TDailyKey;

// Only the sign of compare is tested, so 7 and 1 both become 1 here.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(TDailyKeyTest, OrdersByMetaFieldDateThenMarket)
{
    struct Case
    {
        const char *name;
        TDailyKey left;
        TDailyKey right;
        int expected;
    };
    // INT_MAX minus -16 does not fit an int, so ExtremeDates fails a compare that subtracts.
    const Case cases[] = {
        {"Equal", {"SH", 20001, 1, 1325347200}, {"SH", 20001, 1, 1325347200}, 0},
        {"MetaFirst", {"SZ", 20001, 9, 9}, {"SH", 20002, 0, 0}, -1},
        {"FieldSecond", {"SH", 20001, 2, 0}, {"SZ", 20001, 1, 9}, 1},
        {"DateThird", {"SZ", 20001, 1, 1}, {"SH", 20001, 1, 2}, -1},
        {"MarketLast", {"SZ", 20001, 1, 1}, {"SH", 20001, 1, 1}, 1},
        {"ExtremeDates", {"SH", 20001, 1, INT_MAX}, {"SH", 20001, 1, -16}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(c.left.compare(c.right)), c.expected);
        EXPECT_EQ(sign(c.right.compare(c.left)), -c.expected);
        EXPECT_EQ(c.left < c.right, c.expected < 0);
        EXPECT_EQ(c.left == c.right, c.expected == 0);
    }
}

TEST(TDailyKeyTest, TextForm)
{
    EXPECT_EQ(TDailyKey("SH", 20001, 1, 1325347200).toString(), "SH-20001-1-1325347200");
    // The dash is not escaped: an empty market leaves a leading one, a negative field a double
    // one.
    EXPECT_EQ(TDailyKey("", 0, -1, 0).toString(), "-0--1-0");
    // The widest numbers, signs included, as the row keys have always read.
    EXPECT_EQ(TDailyKey("BK", INT32_MIN, INT32_MAX, -86400).toString(), "BK--2147483648-2147483647--86400");
}

} // namespace
