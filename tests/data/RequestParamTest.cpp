/*
 * Pins how requests compare, copy and print, since ordered containers keyed by them depend on one
 * consistent order. Small builders fix most fields and let a test vary one or two, so that a
 * single known difference decides a comparison. A table of pairs drives the order checks in both
 * directions, and a std::set then shows that the same order holds up at the ends of the int range.
 * Results of compare are reduced to their sign first, as its size carries no meaning here. The
 * last test repeats the checks for the request that carries a subscription flag.
 */
#include "data/RequestParam.h"

#include <algorithm>
#include <climits>
#include <set>

#include <gtest/gtest.h>

namespace {

using client2::data::DAILY_SECTORLIST;
using client2::data::DAILY_STOCKLIST;
using client2::data::REQUEST_TYPE;
using client2::data::RequestParam;
using client2::data::RequestSubParam;
using client2::data::STOCKLY;

// Maps a number to -1, 0 or 1 without subtracting or negating the number itself: 42 gives 1 - 0 =
// 1 and -7 gives 0 - 1 = -1. It therefore works for INT_MIN too, whose negation would overflow.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The single date ends up in both start and end, so two requests built here with different dates
// differ in two fields. The defaults let a table row name just the codes, or the codes and the
// market.
RequestParam daily(const std::vector<std::string> &codes, const std::string &market = "SH",
                   int date = 20120105)
{
    return RequestParam(DAILY_STOCKLIST, market, codes, 20001, 2, date);
}

TEST(RequestParamTest, ConstructorsFillTheFields)
{
    // This form takes no type and one code: the type becomes STOCKLY and the code a list of one.
    // The end is given apart from the start and may be negative.
    const RequestParam stockly("SZ", "000001", 20, 3, 1300000000, -100);
    EXPECT_EQ(stockly.type, STOCKLY);
    EXPECT_EQ(stockly.market, "SZ");
    EXPECT_EQ(stockly.codes, std::vector<std::string> {"000001"});
    EXPECT_EQ(stockly.metaId, 20);
    EXPECT_EQ(stockly.fieldId, 3);
    EXPECT_EQ(stockly.start, 1300000000);
    EXPECT_EQ(stockly.end, -100);

    // The form with a list of codes takes one date and fills both start and end with it.
    const RequestParam bySector(DAILY_SECTORLIST, "BK", {"B00001", "B00002"}, 10007, 1, 20120105);
    EXPECT_EQ(bySector.type, DAILY_SECTORLIST);
    EXPECT_EQ(bySector.codes.size(), 2u);
    EXPECT_EQ(bySector.start, 20120105);
    EXPECT_EQ(bySector.end, 20120105);

    const RequestParam empty;
    EXPECT_TRUE(empty.market.empty());
    EXPECT_TRUE(empty.codes.empty());
}

// Each row: two parameters and the expected sign of left.compare(right).
struct CompareCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char *name;
    RequestParam left;
    RequestParam right;
    // Must be exactly -1, 0 or 1, because it is compared with what sign() returns.
    int expected;
};

class RequestParamCompareTest : public testing::TestWithParam<CompareCase>
{
};

// The operators are checked against the same expected sign as compare, so a row fails as soon as
// one of them disagrees with the others.
TEST_P(RequestParamCompareTest, OrdersAsAStrictWeakOrder)
{
    const CompareCase &c = GetParam();
    EXPECT_EQ(sign(c.left.compare(c.right)), c.expected);
    // Swapping the sides must flip the sign. Without this a sorted container could find both a < b
    // and b < a true.
    EXPECT_EQ(sign(c.right.compare(c.left)), -c.expected);
    EXPECT_EQ(c.left < c.right, c.expected < 0);
    EXPECT_EQ(c.right<c.left, c.expected> 0);
    EXPECT_EQ(c.left == c.right, c.expected == 0);
}

// Requests from here differ in the end alone, so it decides the comparison.
RequestParam withEnd(int end)
{
    return RequestParam("SH", "600000", 20, 3, 1300000000, end);
}

// The counterpart for the start, with the end held fixed.
RequestParam withStart(int start)
{
    return RequestParam("SH", "600000", 20, 3, start, 1300000000);
}

// In the rows about precedence a later field points the other way, so the row fails if the fields
// are visited in the wrong order. MetaBeforeField has metas 5 and 6 but fields 9 and 1, and must
// still give -1. Together the rows ask for type, meta, field, start and end in that order, then
// the market and the codes, where the number of codes counts before their text.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestParamCompareTest,
    testing::Values(CompareCase {"EqualFields", daily({"600000", "600001"}), daily({"600000", "600001"}), 0},
                    CompareCase {"TypeFirst", RequestParam(DAILY_SECTORLIST, "AA", {"A"}, 1, 1, 1),
                                 RequestParam(DAILY_STOCKLIST, "ZZ", {"Z"}, 9, 9, 9), 1},
                    CompareCase {"MetaBeforeField", RequestParam("SH", "1", 5, 9, 1, 1),
                                 RequestParam("SH", "1", 6, 1, 1, 1), -1},
                    CompareCase {"FieldBeforeStart", RequestParam("SH", "1", 5, 2, 9, 1),
                                 RequestParam("SH", "1", 5, 3, 1, 1), -1},
                    CompareCase {"StartBeforeEnd", RequestParam("SH", "1", 5, 2, 1, 9),
                                 RequestParam("SH", "1", 5, 2, 2, 1), -1},
                    CompareCase {"MarketAfterNumbers", daily({"1"}, "SZ"), daily({"1"}, "SH"), 1},
                    CompareCase {"NumbersBeforeMarket", daily({"1"}, "SZ", 20120104),
                                 daily({"1"}, "SH", 20120105), -1},
                    CompareCase {"CountBeforeTexts", daily({"000001", "000002"}), daily({"999999"}), 1},
                    CompareCase {"CodesInOrder", daily({"600000", "600002"}), daily({"600000", "600001"}), 1},
                    CompareCase {"NoCodesFirst", daily({}), daily({"0"}), -1},
                    // A subtraction would overflow on these and give the wrong sign.
                    CompareCase {"LateEndAgainstNegativeCount", withEnd(2147483632), withEnd(-16), 1},
                    CompareCase {"ExtremeEnds", withEnd(INT_MAX), withEnd(INT_MIN), 1},
                    CompareCase {"ExtremeStarts", withStart(INT_MIN), withStart(1), -1}),
    [](const testing::TestParamInfo<CompareCase> &info) { return std::string(info.param.name); });

// The values are listed in ascending order so that the array also serves as the expected order of
// iteration. 2147483632 minus -16 is 2147483648, one more than INT_MAX.
TEST(RequestParamTest, OrderedSetKeepsDistinctRequestsAcrossTheWholeRange)
{
    // With a subtracting compare these values break the set's ordering, so
    // lookups miss and duplicates get in.
    const int ends[] = {INT_MIN, -16, -1, 0, 1, 1300000000, 2147483632, INT_MAX};
    std::set<RequestParam> requests;
    // The second round inserts requests equal to those of the first, which the set must refuse, so
    // the size stays at eight.
    for (int round = 0; round < 2; ++round) {
        for (int end : ends)
            requests.insert(withEnd(end));
    }
    ASSERT_EQ(requests.size(), std::size(ends));
    for (int end : ends)
        EXPECT_EQ(requests.count(withEnd(end)), 1u) << end;
    // Guards the test's own data: the comparison at the end takes the array as the sorted order,
    // which holds only while it is kept ascending.
    EXPECT_TRUE(std::is_sorted(std::begin(ends), std::end(ends)));
    std::vector<int> stored;
    for (const RequestParam &r : requests)
        stored.push_back(r.end);
    EXPECT_EQ(stored, std::vector<int>(std::begin(ends), std::end(ends)));
}

TEST(RequestParamTest, CopyComparesEqual)
{
    const RequestParam original = daily({"600000", "600001"});
    // Starts as a default request, so that assignment over an existing object is tested apart from
    // copy construction.
    RequestParam assigned;
    assigned = original;
    const RequestParam copied(original);
    EXPECT_EQ(original.compare(copied), 0);
    EXPECT_EQ(original.compare(assigned), 0);
    EXPECT_TRUE(original == assigned);
}

TEST(RequestParamTest, TextForms)
{
    struct Case
    {
        RequestParam param;
        const char *text;
    };
    // The texts are matched to the letter. A comma follows each code, the last one too, an empty
    // list prints as code(), and there is no blank between the meta and the field. A type value
    // without a name, 7 here, leaves type() empty instead of failing.
    const Case cases[] = {
        {RequestParam("SH", "600000", 20, 3, 1300000000, -100),
         "type(stockly), market(SH), code(600000,), meta(20),field(3), start(1300000000), end(-100)"},
        {RequestParam(DAILY_STOCKLIST, "SZ", {"000001", "000002"}, 20001, 1, 20120105),
         "type(daily_stocklist), market(SZ), code(000001,000002,), meta(20001),field(1), start(20120105), "
         "end(20120105)"},
        {RequestParam(DAILY_SECTORLIST, "BK", {}, 10007, 0, 0),
         "type(daily_sectorlist), market(BK), code(), meta(10007),field(0), start(0), end(0)"},
        {RequestParam(static_cast<REQUEST_TYPE>(7), "SH", {"1"}, 1, 2, 3),
         "type(), market(SH), code(1,), meta(1),field(2), start(3), end(3)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.param.toString(), c.text);
    }
}

// With equal requests the flag decides, and false comes before true.
TEST(RequestSubParamTest, FlagDefaultsToFalseAndSortsLast)
{
    const RequestParam param("SH", "600000", 20, 3, 1300000000, -100);
    const RequestSubParam plain(param);
    const RequestSubParam subscribing(param, true);
    EXPECT_FALSE(plain.issub);
    EXPECT_TRUE(subscribing.issub);
    EXPECT_LT(plain.compare(subscribing), 0);
    EXPECT_GT(subscribing.compare(plain), 0);
    EXPECT_TRUE(plain < subscribing);
    EXPECT_FALSE(plain == subscribing);
    EXPECT_TRUE(subscribing == RequestSubParam(param, true));

    // The request decides before the flag does.
    const RequestSubParam later(RequestParam("SH", "600000", 20, 3, 1300000001, -100), false);
    // The left side has the greater flag but the smaller start, 1300000000 against 1300000001, and
    // the start wins.
    EXPECT_TRUE(subscribing < later);

    EXPECT_EQ(subscribing.toString(), param.toString() + " issub(1)");
    EXPECT_EQ(plain.toString(), param.toString() + " issub(0)");
}

} // namespace
