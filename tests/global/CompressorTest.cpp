/*
 * Drives the compressor wrappers through the one module this program holds: refusal before
 * initialisation, round trips, empty and shortened blocks, exceptions, and parser swaps under
 * load. A parser installed by initIncrementalCompressor stays for the tests that follow, so the
 * refusal test has to run before anything initialises the module. The later tests share a fixture
 * that installs a new parser each time. Records come from one helper and match one template, and
 * exceptions are turned into text so that they can be compared.
 */
#include "global/Compressor.h"

#include <atomic>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/compressor/IncrementalCompressor.h"
#include "kxlib/KxException.h"

using data::fast::StructValue;
using data::fast::XmlTemplateParser;

namespace {

using Bytes = std::vector<unsigned char>;

const char kNotInitialised[] = "IncrementalCompressor未初始化!";

// Values are matched to fields by position, not by field id: index 0 is Close (a double, id 1) and
// index 1 is Volume (an int, id 2).
const char kTemplates[] =
    "<MarketData><DataTypes>"
    "<DataType id=\"1\" category=\"int\" unit=\"1\"/>"
    "<DataType id=\"2\" category=\"double\" unit=\"1\" precision=\"2\"/>"
    "</DataTypes><Structs>"
    "<Struct id=\"20\" name=\"Bar\" granularity=\"0\"><Fields>"
    "<Field type=\"2\" id=\"1\">Close</Field><Field type=\"1\" id=\"2\">Volume</Field></Fields></Struct>"
    "</Structs></MarketData>";

// Every call builds a separate parser, so comparing pointers tells which initialisation is in
// force. A failed parse is recorded as a test failure, but the parser is still returned.
boost::shared_ptr<XmlTemplateParser> templates()
{
    auto parser = boost::make_shared<XmlTemplateParser>();
    EXPECT_TRUE(parser->parse(kTemplates));
    return parser;
}

// The order and types in values must follow struct 20 in kTemplates.
StructValue bar(int timeTag, const std::string &code, double close, int volume)
{
    StructValue value(20, timeTag, "SH", code);
    value.values = {close, volume};
    return value;
}

// Drops the call's own result and reports only the exception. Anything other than a KxException
// passes through and fails the calling test.
std::string thrownText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const kxexception::KxException &e) {
        return e.message;
    }
    return "<none>";
}

// Runs first: the module of this program starts uninitialised.
TEST(CompressorTest, WrappersRefuseUntilInitialised)
{
    EXPECT_FALSE(getDataDefParser());
    EXPECT_FALSE(getIncrementalCompressor());

    const Bytes block = {1, 0, 0, 0, 0};
    Bytes out;
    // Each output container starts with one record, so the checks after the loop can tell emptied
    // from untouched.
    std::vector<StructValue> values {bar(1, "600000", 1, 1)};
    std::vector<boost::shared_ptr<StructValue>> pointers {boost::make_shared<StructValue>(bar(1, "1", 1, 1))};
    std::list<StructValue> list {bar(1, "600000", 1, 1)};
    std::string text = "kept";
    const std::function<void()> calls[] = {
        [&] { compressStructValues(0, values, out); },
        [&] { compressStructValuePtrs(1, 0, pointers, out, 8); },
        [&] { decompressStructValues(block, values, 0); },
        [&] { decompressStructValuePtrs(pointers, block, 0); },
        [&] { decompressStructValueList(list, block, 0); },
        [&] { decompressToXml(text, block, 0); },
    };
    for (std::size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
        // The index names the failing wrapper: 3, for example, is decompressStructValuePtrs.
        SCOPED_TRACE(i);
        EXPECT_EQ(thrownText(calls[i]), kNotInitialised);
    }
    // The decoding wrappers empty their output first; the text is kept.
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(pointers.empty());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(out.empty());

    // The lock was released by every throw, so initialisation goes through.
    const auto parser = templates();
    initIncrementalCompressor(parser);
    EXPECT_EQ(getDataDefParser(), parser);
    ASSERT_TRUE(getIncrementalCompressor());
    // The decoding call has emptied values by now, so this also shows that encoding no records
    // does not throw.
    EXPECT_EQ(thrownText([&] { compressStructValues(0, values, out); }), "<none>");
}

class CompressorModuleTest : public testing::Test
{
protected:
    void SetUp() override { initIncrementalCompressor(templates()); }
};

TEST_F(CompressorModuleTest, WrappersRoundTripAndReportRecords)
{
    const std::vector<StructValue> records = {bar(1, "600000", 10.5, 5), bar(2, "600000", 10.51, 6)};
    // Encoding appends after this byte. That is why the layout byte is at index 6 here but at
    // index 5 in little, which starts empty, and why decoding this block passes offset 1.
    Bytes block {0xEE};
    compressStructValues(0, records, block);
    EXPECT_EQ(block[6], 1); // same stock, numeric meta: columns

    std::vector<StructValue> values {bar(9, "old", 0, 0)};
    ASSERT_TRUE(decompressStructValues(block, values, 1));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(StructValue::sameKeyAndTime(values[1], records[1]));
    int volume = 0;
    EXPECT_TRUE(values[1].getInt(1, volume));
    EXPECT_EQ(volume, 6);

    Bytes little;
    std::vector<boost::shared_ptr<StructValue>> pointers;
    for (const StructValue &r : records)
        pointers.push_back(boost::make_shared<StructValue>(r));
    // The same two records were stored as columns above, so the row layout comes from this call's
    // arguments and not from the data.
    compressStructValuePtrs(0, 1, pointers, little, 4);
    EXPECT_EQ(little[0], 0);
    EXPECT_EQ(little[5], 0); // forced rows
    std::vector<boost::shared_ptr<StructValue>> pointerOut;
    ASSERT_TRUE(decompressStructValuePtrs(pointerOut, little, 0));
    ASSERT_EQ(pointerOut.size(), 2u);
    EXPECT_TRUE(StructValue::sameKeyAndTime(*pointerOut[0], records[0]));

    std::list<StructValue> list;
    // The block was encoded from pointers, yet it decodes into a list of values as well: the
    // container leaves no trace in the bytes.
    ASSERT_TRUE(decompressStructValueList(list, little, 0));
    EXPECT_EQ(list.size(), 2u);

    std::string text;
    ASSERT_TRUE(decompressToXml(text, block, 1));
    // The line break comes once after the last record, not after each one, and 10.5 is written
    // without a padding zero.
    EXPECT_EQ(text, "<st id=\"20\" market=\"SH\" code=\"600000\" timetag=\"1\"><dou val=\"10.5\"/><int val=\"5\"/></st>"
                    "<st id=\"20\" market=\"SH\" code=\"600000\" timetag=\"2\"><dou val=\"10.51\"/><int val=\"6\"/></st>"
                    "\r\n");
}

TEST_F(CompressorModuleTest, EmptyAndBrokenBlocks)
{
    const Bytes empty = {1, 0, 0, 0, 0};
    std::vector<StructValue> values {bar(9, "old", 0, 0)};
    EXPECT_FALSE(decompressStructValues(empty, values, 0));
    EXPECT_TRUE(values.empty());

    std::string text = "x";
    // For an empty block the result follows the text already there: true with "x", false once the
    // text is cleared.
    EXPECT_TRUE(decompressToXml(text, empty, 0));
    EXPECT_EQ(text, "x");
    text.clear();
    EXPECT_FALSE(decompressToXml(text, empty, 0));

    // A block cut short gives nothing, not half its records.
    Bytes block;
    compressStructValues(1, {bar(1, "600000", 1, 1), bar(2, "600000", 2, 2)}, block);
    block.pop_back();
    values = {bar(9, "old", 0, 0)};
    EXPECT_FALSE(decompressStructValues(block, values, 0));
    EXPECT_TRUE(values.empty());
    std::list<StructValue> list {bar(9, "old", 0, 0)};
    EXPECT_FALSE(decompressStructValueList(list, block, 0));
    EXPECT_TRUE(list.empty());
}

TEST_F(CompressorModuleTest, CompressorFailuresPassThroughAndReleaseTheLock)
{
    StructValue unknown(777, 1, "SH", "1");
    unknown.values = {1};
    Bytes out;
    EXPECT_EQ(thrownText([&] { compressStructValues(0, {unknown}, out); }), "无法找到metaId: 777 ！");
    StructValue wrong = bar(1, "1", 1, 1);
    // Index 0 is Close, a double, so a string there has the wrong type.
    wrong.values[0] = std::string("text");
    // The 31 characters compared stop inside the field part, leaving the rest of the message free
    // to change.
    EXPECT_EQ(thrownText([&] { compressStructValues(0, {wrong}, out); }).substr(0, 31),
              "Invalid data: metaId=20 fieldIn");
    EXPECT_TRUE(out.empty());
    // Would hang if either exception above had left the lock held.
    initIncrementalCompressor(templates());
    EXPECT_TRUE(getDataDefParser());
}

// A worker may encode under one parser and decode under the next. That works because every parser
// is built from the same templates, so the block means the same to both.
TEST_F(CompressorModuleTest, ReinitialisingWhileOtherThreadsEncodeAndDecode)
{
    const std::vector<StructValue> records = {bar(1, "600000", 10.5, 5), bar(2, "600000", 10.51, 6),
                                              bar(3, "600000", 10.48, 7)};
    std::atomic<bool> stop {false};
    std::atomic<int> failures {0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop) {
                Bytes block;
                compressStructValues(0, records, block);
                std::vector<StructValue> out;
                double close = 0;
                // Workers count failures and the main thread checks the total after joining. The
                // third record's Close must come back as exactly 10.48.
                if (!decompressStructValues(block, out, 0) || out.size() != 3 || !out[2].getDouble(0, close)
                    || close != 10.48 || !getDataDefParser() || !getIncrementalCompressor())
                    ++failures;
            }
        });
    }
    // Only this thread initialises, so after the loop the module must hold the parser of the last
    // pass.
    boost::shared_ptr<XmlTemplateParser> last;
    for (int i = 0; i < 200; ++i) {
        last = templates();
        initIncrementalCompressor(last);
    }
    // Must come before the joins, since the workers loop until they see it. They also use this
    // function's locals by reference, so they have to finish before it returns.
    stop = true;
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(getDataDefParser(), last);
}

} // namespace
