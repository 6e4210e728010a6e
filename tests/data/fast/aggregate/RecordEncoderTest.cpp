/*
 * Checks how encodeRecordColumns turns a batch of records into one byte body: a leading column of
 * time tags or codes, then the columns of the requested field ids. The encoder looks up field
 * types in a process-wide parser that initIncrementalCompressor installs, so order matters: the
 * first test needs that parser to be unset, and the fixture installs the record templates before
 * each of its tests. Results are compared with golden bytes or read back with SeriesCodec.
 */
#include "data/fast/aggregate/RecordEncoder.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/SeriesCodec.h"
#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/RecordTemplates.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "support/FloatCompare.h"
#include "support/HexBytes.h"

using data::fast::SeriesCodec;
using data::fast::StructValue;
using data::fast::aggregate::encodeRecordColumns;
using kxtest::fromHex;
using kxtest::toHex;

namespace {

using Records = std::vector<boost::shared_ptr<StructValue>>;

boost::shared_ptr<StructValue> record(int metaId, int timeTag, const std::string &code,
                                      std::vector<boost::any> values)
{
    auto value = boost::make_shared<StructValue>(metaId, timeTag, "SH", code);
    value->values = std::move(values);
    return value;
}

// 2024-01-02 00:00 UTC+8 in seconds; history time tags are day starts.
constexpr int kDay0 = 1704124800;

// Declared first so that it runs before any test initialises the module.
TEST(RecordEncoderWithoutTemplatesTest, LeadingColumnsNeedNoTemplates)
{
    // Fails if templates are already installed in this process, as would happen when the tests are
    // shuffled or repeated.
    ASSERT_FALSE(getDataDefParser());
    const Records records = {record(20, 1, "600000", {1.0, 1})};
    // Count 1 and tag 1, once leading and once for field 0.
    EXPECT_EQ(toHex(encodeRecordColumns(records, true, 20, {0})), "81818181");
    // Field 1 comes from the values, whose type has to be looked up, while field 0 is the time tag
    // and needs no template.
    EXPECT_EQ(kxtest::thrownText([&] { encodeRecordColumns(records, true, 20, {1}); }),
              "IncrementalCompressor未初始化!");
}

class RecordEncoderTest : public testing::Test
{
protected:
    // Parsed and installed anew for each test, since a test may replace the process-wide parser
    // with its own.
    void SetUp() override { initIncrementalCompressor(kxtest::recordTemplates()); }
};

TEST_F(RecordEncoderTest, ColumnsMatchGoldenBytes)
{
    struct Case
    {
        const char *name;
        Records records;
        bool timeFirst;
        int metaId;
        std::vector<int> fieldIds;
        // Stop-bit forms from the value-codec rules, computed once in Python.
        const char *hex;
    };
    // A set high bit ends a number, and after the count a numeric column holds the first value and
    // then differences. With 10.5 and 10.51 scaled by 10000, 105000 becomes 06 34 a8 and the
    // difference 100 becomes 00 e4; the 00 is needed because bit 6 of the first byte is the sign.
    // The last case writes its leading time steps in days, 81 and 83 for 1 and 3, while field 0
    // holds the same steps as 86400 and 259200 seconds.
    const Case cases[] = {
        {"nothing at all", {}, true, 20, {}, "80"},
        {"two codes",
         {record(20, 1, "600000", {}), record(20, 2, "000001", {})},
         false,
         20,
         {},
         "82 86 363030303030 86 303030303031"},
        {"a double field after real-time time tags",
         {record(20, 1, "600000", {10.5, 1}), record(20, 2, "600000", {10.51, 1})},
         true,
         20,
         {1},
         "82 81 81  82 0634a8 00e4"},
        {"day time tags, then field 0 in seconds",
         {record(30001, kDay0, "600000", {}), record(30001, kDay0 + 86400, "600000", {}),
          record(30001, kDay0 + 4 * 86400, "600000", {})},
         true,
         30001,
         {0},
         "83 062c4b4380 81 83  83 062c4b4380 052380 0f6980"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toHex(encodeRecordColumns(c.records, c.timeFirst, c.metaId, c.fieldIds)),
                  toHex(fromHex(c.hex)));
    }
    EXPECT_EQ(data::fast::aggregate::columnKeyText("SZ", 20001, 2), "market(SZ), meta(20001), field(2)");
}

// A history answer's body: codes, then one column per field of every
// category, read back with the value-codec readers as the quote commander does.
TEST_F(RecordEncoderTest, HistoryBodyReadsBackWithTheValueCodecs)
{
    // The string and the vector fields are each empty in some record, so a reader that loses an
    // empty entry would shift the later ones.
    const Records records = {
        record(30001, kDay0, "600000",
               {1200, 10.5, std::string("浦发银行"), std::vector<int> {1, 2, 3},
                std::vector<double> {0.5, 1.25}, std::vector<std::string> {"a", "b"}}),
        record(30001, kDay0, "000001",
               {-7, 10.51, std::string(""), std::vector<int> {4}, std::vector<double> {},
                std::vector<std::string> {}}),
        record(30001, kDay0, "600036",
               {1000000, 9.99, std::string("招商"), std::vector<int> {}, std::vector<double> {-2.0, 3.5, 4.0},
                std::vector<std::string> {"c"}}),
    };
    const std::vector<unsigned char> body = encodeRecordColumns(records, false, 30001, {1, 2, 3, 4, 5, 6});

    const auto parser = getDataDefParser();
    const SeriesCodec codec(0);
    // Each reader starts at pos and moves it past its column, so the reads must follow the order
    // of the ids given to the encoder.
    int pos = 0;
    std::vector<std::string> codes;
    ASSERT_TRUE(codec.readStringVector(body, pos, codes));
    EXPECT_EQ(codes, (std::vector<std::string> {"600000", "000001", "600036"}));

    // Field ids count from 1 while values count from 0, so field 2 describes values[1]. Decoding
    // needs the same unit and precision as encoding.
    const auto type = [&](int fieldId) { return parser->getFieldTypeById(30001, fieldId); };
    std::vector<int> ints;
    ASSERT_TRUE(codec.decodeIntSeries(body, pos, ints, type(1).unit, type(1).precision));
    EXPECT_EQ(ints, (std::vector<int> {1200, -7, 1000000}));
    std::vector<double> doubles;
    ASSERT_TRUE(codec.decodeDoubleSeries(body, pos, doubles, type(2).unit, type(2).precision));
    ASSERT_EQ(doubles.size(), 3u);
    EXPECT_NEARLY(10.5, doubles[0]);
    EXPECT_NEARLY(10.51, doubles[1]);
    EXPECT_NEARLY(9.99, doubles[2]);
    std::vector<std::string> names;
    ASSERT_TRUE(codec.readStringVector(body, pos, names));
    EXPECT_EQ(names, (std::vector<std::string> {"浦发银行", "", "招商"}));
    std::vector<std::vector<int>> ladders;
    ASSERT_TRUE(codec.decodeIntSeriesList(body, pos, ladders, type(4).unit, type(4).precision));
    EXPECT_EQ(ladders, (std::vector<std::vector<int>> {{1, 2, 3}, {4}, {}}));
    std::vector<std::vector<double>> weights;
    ASSERT_TRUE(codec.decodeDoubleSeriesList(body, pos, weights, type(5).unit, type(5).precision));
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_EQ(weights[0], (std::vector<double> {0.5, 1.25}));
    EXPECT_TRUE(weights[1].empty());
    EXPECT_EQ(weights[2], (std::vector<double> {-2.0, 3.5, 4.0}));
    std::vector<std::vector<std::string>> tags;
    ASSERT_TRUE(codec.readStringTable(body, pos, tags));
    EXPECT_EQ(tags, (std::vector<std::vector<std::string>> {{"a", "b"}, {}, {"c"}}));
    // A smaller pos would mean bytes that no reader accounts for.
    EXPECT_EQ(pos, static_cast<int>(body.size()));
}

TEST_F(RecordEncoderTest, FieldOfACategoryWithoutColumnAddsNothing)
{
    // Binary templates: DataType 5 has category 5, which no column form knows.
    const std::vector<unsigned char> form
        = fromHex("31 00000002 00000001 00000001 00000000 00000001 00000005 00000005 00000000 00000001"
                  "00000001 00000028 00000003 4f6464 00000000 00000003 00000001 00000002 00000003"
                  "00000001 61 00000001 62 00000001 63 00000001 00000005 00000001");
    auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
    ASSERT_TRUE(
        parser->readBinary(reinterpret_cast<const char *>(form.data()), static_cast<int>(form.size())));
    // Replaces the process-wide templates for the rest of this test; SetUp puts the record
    // templates back before the next one.
    initIncrementalCompressor(parser);

    const Records records = {record(40, 1, "A", {7, 0, 9}), record(40, 2, "B", {8, 0, 10})};
    // Field 2 leaves not even a count byte: after the codes come 82 87 81 for 7 and 8, then
    // directly 82 89 81 for 9 and 10. A reader has to know from the templates that the column is
    // absent.
    EXPECT_EQ(toHex(encodeRecordColumns(records, false, 40, {1, 2, 3})),
              toHex(fromHex("82 81 41 81 42  82 87 81  82 89 81")));
}

TEST_F(RecordEncoderTest, RefusesWhatTheTemplatesOrRecordsCannotAnswer)
{
    const Records bars = {record(20, 1, "600000", {10.5, 1}), record(20, 2, "600000", {10.51})};
    EXPECT_EQ(kxtest::thrownText([&] { encodeRecordColumns(bars, true, 20, {2}); }),
              "Invalid data: metaId=20 fieldId=2 valueCount=1");
    EXPECT_EQ(kxtest::thrownText([&] { encodeRecordColumns(bars, true, 777, {1}); }),
              "无法找到metaId: 777 ！");
    // No field is requested, so the leading column has to notice the null pointer.
    EXPECT_EQ(kxtest::thrownText([&] {
                  encodeRecordColumns({bars[0], nullptr}, true, 20, {});
              }),
              "Invalid data: empty record");
    const Records wrongType = {record(20, 1, "600000", {10, 1})};
    // The cast failure reaches the caller as it is, not wrapped in a KxException, so a handler for
    // KxException alone would miss it.
    EXPECT_THROW(encodeRecordColumns(wrongType, true, 20, {1}), boost::bad_any_cast);
}

} // namespace
