/*
 * Runs the quote column decoders over encoded byte columns and checks both the values and how far
 * they read. A decoder takes the body and a position, which it moves past the columns it consumes,
 * so successive calls can walk one body. Some look up a field's type in the definitions to decide
 * whether a value column follows; others are given the numbers for decoding directly. Since a
 * column read wrongly would throw off whatever comes after it, nearly every test compares the
 * final position with the size of the columns it expected to be read.
 */
#include "control/quotecommander/ColumnDecoders.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ColumnGoldens.h"
#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"
#include "support/FloatCompare.h"

namespace {

using namespace client2::control::quote;
using ::data::fast::DataType;
using namespace kxtest::columns;

// The same with the trade-date field a string.
const char *const kDatesAsText = R"(<MarketData><DataTypes>
    <DataType id="3" category="string"/>
</DataTypes><Structs>
    <Struct id="20003" name="TradeDates" granularity="0"><Fields>
        <Field type="3" id="1">TradeDate</Field></Fields></Struct>
</Structs></MarketData>)";

// Returns a value, so a parse failure can only be recorded with EXPECT; the test then carries on
// with whatever the object holds.
Definitions parsed(const char *text)
{
    Definitions definitions;
    EXPECT_TRUE(definitions.parse(text));
    return definitions;
}

// The decoders take the definitions as an argument: nothing is installed.
const Definitions &definitions()
{
    // Parsed once on first use and then shared read-only by the tests. A test that needs other
    // definitions builds its own with parsed().
    static const Definitions shared = parsed(kDefinitions);
    return shared;
}

// Holds no state; it only gives the tests a common fixture, and each one keeps its own position
// and outputs.
class ColumnDecodersTest : public testing::Test
{
};

// Each category-tested decoder: which columns it reads for a field, by the
// field's type in the definitions; the position tells what was consumed.
TEST_F(ColumnDecodersTest, ReferenceDecodersReadTheValueColumnOnlyForItsCategory)
{
    struct Case
    {
        const char *name;
        Bytes body;
        // Carries its own expectations on the values. An ASSERT inside leaves only the lambda, so
        // the position check in the loop below still runs.
        std::function<void(const Bytes &, int &)> decode;
        // The position expected after decoding, counted from the start of the body. A value short
        // of the body's size means that the second column was left unread.
        std::size_t consumed;
    };
    const Case cases[] = {
        {"trade dates", join({kDayTags, kDayTags}),
         [](const Bytes &body, int &pos) {
             // The 7 is there beforehand to show that dates are appended to the vector and do not
             // replace its contents. The day tags decode to offsets of 0, 1 and 3 days from
             // 1704067200: 1 * 86400 gives 1704153600 and 3 * 86400 gives 1704326400.
             std::vector<int> dates = {7};
             decompressTradeList(definitions(), body, pos, dates);
             EXPECT_EQ(dates, (std::vector<int> {7, 1704067200, 1704153600, 1704326400}));
         },
         2 * kDayTags.size()},
        {"stock names", join({kCodes, kCodes}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::string> texts;
             // Field 2 has the category that carries texts, so both columns are read: first the
             // codes, then a text for each.
             decompressStockList(definitions(), body, pos, 2, codes, texts);
             EXPECT_EQ(codes, kCodeValues);
             EXPECT_EQ(texts, kCodeValues);
         },
         2 * kCodes.size()},
        {"stock field of another category reads codes only", join({kCodes, kCodes}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::string> texts;
             // The same body with field 1: the codes are still taken, but the position stops in
             // front of the second column and texts stays untouched.
             decompressStockList(definitions(), body, pos, 1, codes, texts);
             EXPECT_EQ(codes, kCodeValues);
             EXPECT_TRUE(texts.empty());
         },
         kCodes.size()},
        {"stock field 3 reads nothing", join({kCodes, kCodes}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::string> texts;
             // Field 3 does not even consume the codes, unlike a field that merely has another
             // category.
             decompressStockList(definitions(), body, pos, 3, codes, texts);
             EXPECT_TRUE(codes.empty());
         },
         0},
        {"previous close", join({kCodes, kPrices}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<double> values;
             decompressLastClose(definitions(), body, pos, 1, codes, values);
             EXPECT_EQ(codes, kCodeValues);
             // Fatal, as the three values are indexed next.
             ASSERT_EQ(values.size(), 3u);
             EXPECT_NEARLY(10.5, values[0]);
             EXPECT_NEARLY(10.51, values[1]);
             EXPECT_NEARLY(10.48, values[2]);
         },
         kCodes.size() + kPrices.size()},
        {"previous-close field of another category reads codes only", join({kCodes, kPrices}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<double> values;
             // The price column is present in the body, but field 2 does not have the category for
             // it, so it stays unread for the caller to deal with.
             decompressLastClose(definitions(), body, pos, 2, codes, values);
             EXPECT_EQ(codes, kCodeValues);
             EXPECT_TRUE(values.empty());
         },
         kCodes.size()},
        {"sector names", join({kCodes, kCodes}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::string> names;
             // The type of the last argument selects the overload. A vector of strings asks for
             // names and works with field 1; a vector of string lists asks for children and works
             // with field 2.
             decompressSectorList(definitions(), body, pos, 1, codes, names);
             EXPECT_EQ(names, kCodeValues);
         },
         2 * kCodes.size()},
        {"sector names for field 2 read nothing", join({kCodes, kCodes}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::string> names;
             // Field 2 belongs to the other overload, so this one returns without consuming
             // anything, codes included.
             decompressSectorList(definitions(), body, pos, 2, codes, names);
             EXPECT_TRUE(codes.empty());
         },
         0},
        {"sector children", join({kCodes, kTable}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::vector<std::string>> lists;
             decompressSectorList(definitions(), body, pos, 2, codes, lists);
             EXPECT_EQ(codes, kCodeValues);
             // The table has two rows against at least three codes, and the lists are not padded
             // to match, so their size must be checked before indexing by code. The empty string
             // in the second row is kept as an entry.
             EXPECT_EQ(lists, (std::vector<std::vector<std::string>> {{"a", "bc"}, {"", "d"}}));
         },
         kCodes.size() + kTable.size()},
        {"sector lists of another category read codes only", join({kCodes, kTable}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::vector<std::string>> lists;
             // Field 3 is accepted by this overload but lacks the list category: the codes are
             // consumed and the table is not.
             decompressSectorList(definitions(), body, pos, 3, codes, lists);
             EXPECT_EQ(codes, kCodeValues);
             EXPECT_TRUE(lists.empty());
         },
         kCodes.size()},
        {"sector lists for field 1 read nothing", join({kCodes, kTable}),
         [](const Bytes &body, int &pos) {
             std::vector<std::string> codes;
             std::vector<std::vector<std::string>> lists;
             // The mirror of the names case above: field 1 belongs to the names overload, so the
             // position stays at 0.
             decompressSectorList(definitions(), body, pos, 1, codes, lists);
             EXPECT_TRUE(lists.empty());
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a body of its own, so reading starts over at its first byte.
        int pos = 0;
        c.decode(c.body, pos);
        EXPECT_EQ(std::size_t(pos), c.consumed);
    }
}

TEST_F(ColumnDecodersTest, TradeListSkipsItsFirstColumnWhateverTheFieldType)
{
    const Definitions datesAsText = parsed(kDatesAsText);
    const Bytes body = join({kDayTags, kDayTags});
    int pos = 0;
    std::vector<int> dates;
    // With a string field the dates stay empty, yet the position still moves by one column: the
    // first column is skipped regardless of type, and only the second depends on the category.
    decompressTradeList(datesAsText, body, pos, dates);
    EXPECT_TRUE(dates.empty());
    EXPECT_EQ(std::size_t(pos), kDayTags.size());
}

TEST_F(ColumnDecodersTest, TimeTagsCountInSecondsForRealTimeMetasAndInDaysOtherwise)
{
    struct Case
    {
        int meta;
        std::vector<int> tags;
    };
    // Both rows decode the same bytes, with offsets 0, 1 and 3. Meta 3 adds them as seconds,
    // ending at 1704067203; meta 10001 multiplies them by 86400, ending at 1704326400.
    const Case cases[] = {
        {3, {1704067200, 1704067201, 1704067203}},
        {10001, {1704067200, 1704153600, 1704326400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meta);
        int pos = 0;
        std::vector<int> tags;
        // No definitions are passed in: the unit follows from the meta number alone.
        decompressStocklyTimetags(kDayTags, pos, c.meta, tags);
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(std::size_t(pos), kDayTags.size());
    }
}

// A day-bar body: codes, then values of the field's type, paired by index.
TEST_F(ColumnDecodersTest, DailyValuesPairWithTheirCodesAsFarAsBothColumnsReach)
{
    const data::fast::SeriesCodec codec;
    Bytes body = kCodes;
    body.insert(body.end(), kPrices.begin(), kPrices.end());
    int pos = 0;
    std::map<std::string, double> prices;
    // The two numbers before the map tell how the values are decoded and must agree with those
    // used to encode the column: 1 and 2 for these prices, 1 and 0 for the integers below.
    decompressHistoryDailyDataAux(body, pos, 1, 2, prices);
    ASSERT_EQ(prices.size(), 3u);
    // Codes are raw bytes and are looked up as such. This one stands at index 1, so it must be
    // paired with the second price.
    EXPECT_NEARLY(10.51, prices.at("\xC6\xBD\xB0\xB2"));
    EXPECT_EQ(std::size_t(pos), body.size());

    // A short value column pairs only what it holds; a code given twice keeps
    // its last value.
    Bytes shortBody;
    // Four codes meet three values: A gets 1, B gets 2, the second A overwrites the 1 with 3, and
    // C finds no value and is left out of the map.
    codec.writeStringVector(shortBody, {"A", "B", "A", "C"});
    codec.encodeIntSeries(shortBody, {1, 2, 3}, 1, 0);
    pos = 0;
    std::map<std::string, int> ints;
    decompressHistoryDailyDataAux(shortBody, pos, 1, 0, ints);
    EXPECT_EQ(ints, (std::map<std::string, int> {{"A", 3}, {"B", 2}}));

    // The vector and string forms.
    Bytes lists;
    // Four pairs of a code column and a value column are written back to back. Nothing in the test
    // marks where one ends, so the reads below must follow the same order and share one position.
    codec.writeStringVector(lists, {"X", "Y"});
    codec.encodeIntSeriesList(lists, {{1, 2}, {3}}, 1, 0);
    codec.writeStringVector(lists, {"X", "Y"});
    codec.encodeDoubleSeriesList(lists, {{1.5}, {2.25, 3.0}}, 1, 2);
    codec.writeStringVector(lists, {"X"});
    codec.writeStringTable(lists, {{"p", "q"}});
    codec.writeStringVector(lists, {"X"});
    codec.writeStringVector(lists, {"text"});
    pos = 0;
    std::map<std::string, std::vector<int>> vints;
    std::map<std::string, std::vector<double>> vdoubles;
    std::map<std::string, std::vector<std::string>> vstrings;
    std::map<std::string, std::string> strings;
    // The map's value type picks the overload, and with it the kind of column expected after the
    // codes. String columns are given 0 and 0, as their writers take no such numbers.
    decompressHistoryDailyDataAux(lists, pos, 1, 0, vints);
    decompressHistoryDailyDataAux(lists, pos, 1, 2, vdoubles);
    decompressHistoryDailyDataAux(lists, pos, 0, 0, vstrings);
    decompressHistoryDailyDataAux(lists, pos, 0, 0, strings);
    EXPECT_EQ(vints, (std::map<std::string, std::vector<int>> {{"X", {1, 2}}, {"Y", {3}}}));
    ASSERT_EQ(vdoubles.at("Y").size(), 2u);
    EXPECT_NEARLY(2.25, vdoubles.at("Y")[0]);
    EXPECT_EQ(vstrings, (std::map<std::string, std::vector<std::string>> {{"X", {"p", "q"}}}));
    EXPECT_EQ(strings, (std::map<std::string, std::string> {{"X", "text"}}));
    // Ending exactly at the end of the body shows that all four pairs were consumed in full,
    // including the parts whose values are not compared above.
    EXPECT_EQ(std::size_t(pos), lists.size());
}

TEST_F(ColumnDecodersTest, FieldZeroIsTheTimeTagOfEveryMeta)
{
    struct Case
    {
        int meta;
        int unit;
    };
    // The time tag of meta 7 counts in seconds, unit 1, and that of meta 99999 in days, unit
    // 86400.
    for (const Case &c : {Case {7, 1}, Case {99999, 86400}}) {
        SCOPED_TRACE(c.meta);
        // Also for a meta the definitions lack.
        const DataType type = fieldDataType(definitions(), c.meta, 0);
        EXPECT_EQ(type.category, 1);
        EXPECT_EQ(type.unit, c.unit);
        EXPECT_EQ(type.precision, 0);
        // Both ways of asking must agree, or the same time tag would be decoded differently
        // depending on the caller.
        EXPECT_EQ(timeTagType(c.meta), type);
    }
    // Only field 0 is answered without a definition; another field of an unknown meta throws
    // instead of returning a default type.
    EXPECT_THROW(fieldDataType(definitions(), 99999, 5), kxexception::KxException);
    const DataType close = fieldDataType(definitions(), 20001, 1);
    EXPECT_EQ(close.category, 2);
    EXPECT_EQ(close.precision, 2);
}

// A column of each value type, as the intraday and real-time readers take
// them one after the other.
TEST_F(ColumnDecodersTest, ValueColumnsOfEachTypeFollowOneAnother)
{
    const data::fast::SeriesCodec codec;
    // Starts from the ready-made price column; the codec then appends five more, each of a
    // different value type.
    Bytes body = kPrices;
    codec.encodeIntSeries(body, {5, 6}, 1, 0);
    codec.writeStringVector(body, {"a", "b"});
    codec.encodeIntSeriesList(body, {{1}, {2, 3}}, 1, 0);
    codec.encodeDoubleSeriesList(body, {{0.5}}, 1, 1);
    codec.writeStringTable(body, {{"x"}, {}});
    int pos = 0;
    std::vector<double> prices;
    std::vector<int> ints;
    std::vector<std::string> texts;
    std::vector<std::vector<int>> intLists;
    std::vector<std::vector<double>> doubleLists;
    std::vector<std::vector<std::string>> table;
    // The output's type selects the reader, and the one position passes from call to call.
    // Swapping two calls would start a decoder in the wrong column, so the order must match the
    // writes above.
    readValueColumn(body, pos, 1, 2, prices);
    readValueColumn(body, pos, 1, 0, ints);
    readValueColumn(body, pos, 0, 0, texts);
    readValueColumn(body, pos, 1, 0, intLists);
    readValueColumn(body, pos, 1, 1, doubleLists);
    readValueColumn(body, pos, 0, 0, table);
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_NEARLY(10.48, prices[2]);
    EXPECT_EQ(ints, (std::vector<int> {5, 6}));
    EXPECT_EQ(texts, (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(intLists, (std::vector<std::vector<int>> {{1}, {2, 3}}));
    ASSERT_EQ(doubleLists.size(), 1u);
    EXPECT_NEARLY(0.5, doubleLists[0][0]);
    // The second row was written empty and must come back as an empty row, not be dropped, or
    // later rows would shift against their codes.
    EXPECT_EQ(table, (std::vector<std::vector<std::string>> {{"x"}, {}}));
    EXPECT_EQ(std::size_t(pos), body.size());
}

} // namespace
