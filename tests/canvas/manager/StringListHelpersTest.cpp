/*
 * Checks the helpers that turn separator-joined text into strings, integers, doubles, pairs and
 * triples, and write them back. The tests share no state; the table-driven ones walk a local array
 * of cases under SCOPED_TRACE, so a failure names its input. Output arguments often hold old
 * content before the call, which tells the splitters that replace their target from the
 * single-record readers that may leave a field alone.
 */
#include "canvas/manager/StringListHelpers.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace canvas::manager;

namespace {

// A text with n separator characters gives n + 1 pieces, so an empty text still gives one empty
// piece. The separator is a set of characters, not a word: ",;" cuts "a;b,c" at both places. An
// empty separator cuts nothing.
TEST(StringListHelpersTest, SplitKeepsEmptyPiecesAndTreatsEachSeparatorCharacterAlone)
{
    struct Case
    {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b,", ",", {"a", "b", ""}},    {"", ",", {""}},      {",,", ",", {"", "", ""}},
        {"a;b,c", ",;", {"a", "b", "c"}}, {"a,b", "", {"a,b"}}, {"中文,字", ",", {"中文", "字"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " / " + c.separator);
        // The old entry must be gone afterwards: the split replaces the content and does not
        // append.
        std::vector<std::string> out {"stale"};
        splitString(c.text, out, c.separator);
        EXPECT_EQ(out, c.pieces);
    }
}

TEST(StringListHelpersTest, IntegersAreReadTheCWayAndClamped)
{
    struct Case
    {
        std::string text;
        std::vector<int> values;
    };
    // Reading skips leading blanks and stops at the first character that does not fit, so "0x1A"
    // ends at the x and gives 0. A piece without digits counts as 0 and keeps its place, but an
    // empty text gives no element at all, unlike splitString.
    const Case cases[] = {
        {"1,,2", {1, 0, 2}},
        {"", {}},
        {" 12abc", {12}},
        {"-3", {-3}},
        {"+7,x9,\t5", {7, 0, 5}},
        {"99999999999", {INT_MAX}},
        {"-99999999999", {INT_MIN}},
        {"0x1A", {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> out {42};
        splitToIntList(c.text, out, ",");
        EXPECT_EQ(out, c.values);
    }
}

TEST(StringListHelpersTest, RealsAreReadTheCWay)
{
    struct Case
    {
        std::string text;
        double value;
    };
    // An exponent mark without digits is dropped, so "2e" is 2. Hexadecimal is not understood:
    // "0x10" gives 0, not 16.
    const Case cases[] = {
        {"0.5", 0.5}, {" 2e3x", 2000.0}, {"2e", 2.0},     {".5", 0.5},  {"-1.25e-1", -0.125},
        {"abc", 0.0}, {"0x10", 0.0},     {"1e-400", 0.0}, {"+3.", 3.0}, {"", 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(textToDouble(c.text), c.value);
    }
    // Too large a real becomes infinite, while integers are clamped.
    EXPECT_TRUE(std::isinf(textToDouble("1e400")));

    std::vector<double> out;
    splitToDoubleList("1.5,,-2", out, ",");
    EXPECT_EQ(out, (std::vector<double> {1.5, 0.0, -2.0}));
}

TEST(StringListHelpersTest, RealsAreWrittenWithSeventeenSignificantDigits)
{
    EXPECT_EQ(doubleToText(0.5), "0.5");
    EXPECT_EQ(doubleToText(12), "12");
    // The double nearest to 0.1 differs from it in the 17th digit, so that digit shows here.
    EXPECT_EQ(doubleToText(0.1), "0.10000000000000001");
    EXPECT_EQ(doubleToText(-2.5), "-2.5");
    EXPECT_EQ(doubleToText(1e20), "1e+20");
    // What is written reads back unchanged.
    for (const double value : {0.1, 1.0 / 3, -123456.789, 6.02e23})
        EXPECT_EQ(textToDouble(doubleToText(value)), value);
}

// The count returned is that of the outer elements, not of the numbers written. The text is
// cleared before each further join, so no expectation depends on what the one before left.
TEST(StringListHelpersTest, JoinsCountTheirElements)
{
    std::string text;
    EXPECT_EQ(joinIntList({}, text, ","), 0);
    EXPECT_EQ(text, "");

    text.clear();
    EXPECT_EQ(joinIntList({1, 2, 3}, text, "|"), 3);
    EXPECT_EQ(text, "1|2|3");

    text.clear();
    EXPECT_EQ(joinDoubleList({0.5, 2}, text, "~"), 2);
    EXPECT_EQ(text, "0.5~2");

    text.clear();
    EXPECT_EQ(joinStringList({"a", "", "b"}, text, ","), 3);
    EXPECT_EQ(text, "a,,b");

    text.clear();
    // The inner lists are joined by commas whatever outer separator is passed. The empty list
    // counts and leaves an empty piece between two bars.
    EXPECT_EQ(joinIntListList({{1, 2}, {}, {3}}, text, "|"), 3);
    EXPECT_EQ(text, "1,2||3");

    text.clear();
    // Pairs are flattened without a mark between them; a reader has to regroup the values by two.
    EXPECT_EQ(joinIntPairListList({{{1, 2}, {3, 4}}, {{5, 6}}}, text, "|"), 2);
    EXPECT_EQ(text, "1,2,3,4|5,6");

    text.clear();
    EXPECT_EQ(joinIntPairList({{1, 2}, {-3, 4}}, text, "|"), 2);
    EXPECT_EQ(text, "1,2|-3,4");

    text.clear();
    EXPECT_EQ(joinIntTripleList({{1, 2, 3}, {4, 5, 6}}, text, "|"), 2);
    EXPECT_EQ(text, "1,2,3|4,5,6");

    text.clear();
    joinStringPair({"key", "value"}, text, "$");
    EXPECT_EQ(text, "key$value");
}

TEST(StringListHelpersTest, NestedListsSplitBackIntoWhatWasJoined)
{
    std::vector<std::vector<IntPair>> pairLists;
    splitToIntPairListList("1,2,3,4|5,6", pairLists, "|");
    ASSERT_EQ(pairLists.size(), 2u);
    EXPECT_EQ(pairLists[0], (std::vector<IntPair> {{1, 2}, {3, 4}}));
    EXPECT_EQ(pairLists[1], (std::vector<IntPair> {{5, 6}}));

    // An odd value has no partner.
    splitToIntPairListList("1,2,3", pairLists, "|");
    ASSERT_EQ(pairLists.size(), 1u);
    EXPECT_EQ(pairLists[0], (std::vector<IntPair> {{1, 2}}));

    std::vector<std::vector<int>> lists;
    // The empty middle piece comes back as an empty list, so later lists keep their positions.
    splitToIntListList("1,2||3", lists, "|");
    EXPECT_EQ(lists, (std::vector<std::vector<int>> {{1, 2}, {}, {3}}));

    std::vector<IntTriple> triples;
    splitToIntTripleList("1,2,3|4,5", triples, "|");
    ASSERT_EQ(triples.size(), 2u);
    EXPECT_EQ(triples[1].first, 4);
    EXPECT_EQ(triples[1].second, 5);
    EXPECT_EQ(triples[1].third, 0);

    // Three old pairs against two in the text show that the target is also shortened.
    std::vector<IntPair> pairs(3, IntPair(9, 9));
    splitToIntPairList("1,2|3,4", pairs, "|");
    EXPECT_EQ(pairs, (std::vector<IntPair> {{1, 2}, {3, 4}}));
}

TEST(StringListHelpersTest, SingleRecordsLeaveWhatTheTextDoesNotHold)
{
    // An empty text changes nothing, but any value in the text sets all three fields: "4,5" turns
    // the 9 into 0. A pair differs, as its missing second value keeps what it held.
    IntTriple triple {7, 8, 9};
    intTripleFromString("", triple, ",");
    EXPECT_EQ(triple.first, 7);
    intTripleFromString("4,5", triple, ",");
    EXPECT_EQ(triple.first, 4);
    EXPECT_EQ(triple.second, 5);
    EXPECT_EQ(triple.third, 0);

    // A piece with one value gives no second one and reads nothing past it.
    IntPair pair(1, 2);
    intPairFromString("", pair, ",");
    EXPECT_EQ(pair, IntPair(1, 2));
    intPairFromString("7", pair, ",");
    EXPECT_EQ(pair, IntPair(7, 2));

    StringPair texts("old", "kept");
    splitToStringPair("only", texts, "$");
    EXPECT_EQ(texts, StringPair("only", "kept"));
    // Pieces after the second are ignored.
    splitToStringPair("a$b$c", texts, "$");
    EXPECT_EQ(texts, StringPair("a", "b"));

    std::string text;
    intPairToString({-1, 2}, text, "x");
    EXPECT_EQ(text, "-1x2");
}

} // namespace
