// The messages whose payload carries a block of records: where the block
// goes, which positions they report and what survives a broken block.
#include <functional>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "protocol/BytePrimitives.h"
#include "protocol/ProtocalHelper.h"
#include "protocol/legacy/NetPersistResponse.h"
#include "protocol/legacy/NetSubHistoryResponse.h"
#include "protocol/legacy/NetSubscribeResponse.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using data::fast::StructValue;
using kxtest::toHex;
using net::kBadPosition;

// A numeric meta: two records of one stock may travel as columns.
const char kTemplates[] = "<MarketData><DataTypes>"
                          "<DataType id=\"1\" category=\"int\" unit=\"1\"/>"
                          "<DataType id=\"2\" category=\"double\" unit=\"1\" precision=\"2\"/>"
                          "</DataTypes><Structs>"
                          "<Struct id=\"20\" name=\"Bar\" granularity=\"0\"><Fields>"
                          "<Field type=\"2\" id=\"1\">Close</Field><Field type=\"1\" id=\"2\">Volume</Field>"
                          "</Fields></Struct>"
                          "</Structs></MarketData>";

// The fixed fields of the persist samples ("long1", "long2", 0x10203043,
// -260, 0x10203045), from Python's struct module.
const char kPersistFixed[] = "000000056C6F6E6731000000056C6F6E673210203043FFFFFEFC10203045";
// Two texts of 4 + 5 bytes and three numbers of 4 bytes: 9 + 9 + 12 = 30.
const int kPersistFixedSize = 30;

// Offset of the column flag in a block of two or more records.
const std::size_t kColumnFlag = 5;

// The 20 is the id of the struct in kTemplates, and the values stand in the order of its fields:
// Close as a double at index 0, Volume as an int at index 1.
StructValue bar(int timeTag, double close, int volume)
{
    StructValue value(20, timeTag, "SH", "600000");
    value.values = {close, volume};
    return value;
}

// Both records share a stock and a meta, which is what lets the encoder choose columns when rows
// are not forced.
std::vector<StructValue> bars()
{
    return {bar(1, 10.5, 100), bar(2, 10.51, 90)};
}

// Builds the expected block with the encoder itself, so the tests check where a block goes and
// which form it takes, not its individual bytes.
Bytes encoded(int forceRow, const std::vector<StructValue> &values)
{
    Bytes out;
    compressStructValues(forceRow, values, out);
    return out;
}

Bytes concat(const Bytes &head, const Bytes &tail)
{
    Bytes out = head;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

net::NetPersistResponse persistSample(const std::vector<StructValue> &values)
{
    return net::NetPersistResponse("long1", "long2", 0x10203043, -260, 0x10203045, values);
}

// Looks closely at the second record, the one that depends on the first being decoded in step. The
// ASSERT protects the indexing, but it leaves only this helper; the calling test goes on.
void expectBars(const std::vector<StructValue> &values)
{
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].metaId, 20);
    EXPECT_EQ(values[1].timeTag, 2);
    EXPECT_EQ(values[1].code, "600000");
    double close = 0;
    int volume = 0;
    EXPECT_TRUE(values[1].getDouble(0, close));
    EXPECT_DOUBLE_EQ(close, 10.51);
    EXPECT_TRUE(values[1].getInt(1, volume));
    EXPECT_EQ(volume, 90);
}

class LegacyRecordBodiesTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite and hands the parsed templates to the encoder,
    // which has to know struct 20 before it can type the records.
    static void SetUpTestSuite()
    {
        auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
        ASSERT_TRUE(parser->parse(kTemplates));
        initIncrementalCompressor(parser);
    }
};

// One way of writing a block, with the forceRow value that must give the same bytes when passed to
// encoded.
struct BlockWrite
{
    const char *name;
    std::function<int(Bytes &, int)> write;
    int forceRow;
};

// The two writes of NetSubscribeResponse differ in form only: write forces rows, while
// writeCompact lets the encoder use columns.
const BlockWrite kBlockWrites[] = {
    {"NetSubscribeResponse::write",
     [](Bytes &b, int pos) { return net::NetSubscribeResponse(bars()).write(b, pos); }, 1},
    {"NetSubscribeResponse::writeCompact",
     [](Bytes &b, int pos) { return net::NetSubscribeResponse(bars()).writeCompact(b, pos); }, 0},
    {"NetSubHistoryResponse::write",
     [](Bytes &b, int pos) { return net::NetSubHistoryResponse(bars()).write(b, pos); }, 1},
};

TEST_F(LegacyRecordBodiesTest, BlockMessagesAppendTheBlockAndReturnTheirPosition)
{
    for (const BlockWrite &c : kBlockWrites) {
        SCOPED_TRACE(c.name);
        const Bytes block = encoded(c.forceRow, bars());
        ASSERT_GT(block.size(), kColumnFlag);
        // The flag is the inverse of forceRow: 0 for rows and 1 for columns.
        EXPECT_EQ(block[kColumnFlag], c.forceRow ? 0 : 1) << "row or column form";

        Bytes empty;
        // Returns the position it was given, although the buffer has grown by the whole block.
        EXPECT_EQ(c.write(empty, 0), 0);
        EXPECT_EQ(toHex(empty), toHex(block));

        // Behind whatever the buffer holds, not at pos.
        Bytes filled(10, 0xEE);
        // With 10 bytes held and position 3, the block starts at offset 10 and the result is still
        // 3. The size of the buffer, not the result, tells where the block ends.
        EXPECT_EQ(c.write(filled, 3), 3);
        EXPECT_EQ(toHex(filled), toHex(concat(Bytes(10, 0xEE), block)));
    }
}

// The generic framing takes the payload from the buffer, not from the
// position write reports, so the block travels.
TEST_F(LegacyRecordBodiesTest, TheBlockTravelsInAFrame)
{
    const net::PackagePtr frame
        = net::protocal::ProtocalHelper::encodeLegacy(net::NetSubscribeResponse(bars()));
    ASSERT_TRUE(frame);
    const Bytes &framed = frame->buffer();
    // What follows the header equals the row form, so the framing goes through write and not
    // writeCompact.
    EXPECT_EQ(toHex(Bytes(framed.begin() + net::Package::kHeaderEnd, framed.end())),
              toHex(encoded(1, bars())));
}

TEST_F(LegacyRecordBodiesTest, BlockMessagesReadTheBlockAtTheirPosition)
{
    const Bytes in = concat(Bytes(4, 0x55), encoded(0, bars()));

    // Starts with three unrelated records; expectBars wants exactly two, so the read has to
    // replace the list and not add to it.
    net::NetSubscribeResponse subscribe({bar(9, 1, 1), bar(9, 1, 1), bar(9, 1, 1)});
    EXPECT_EQ(subscribe.read(in, 4), 4);
    expectBars(subscribe.values);

    net::NetSubHistoryResponse history;
    EXPECT_EQ(history.read(in, 4), 4);
    expectBars(history.values);

    // Both strings start out as "kept" and go through the same decoding, so the comparison holds
    // whether the decoder appends or replaces. The last check makes sure that it did something at
    // all.
    std::string xml = "kept";
    std::string expected = "kept";
    decompressToXml(expected, in, 4);
    EXPECT_EQ(subscribe.readXml(in, 4, xml), 4);
    EXPECT_EQ(xml, expected);
    EXPECT_NE(xml, "kept");
}

TEST_F(LegacyRecordBodiesTest, BrokenBlocksLeaveNoRecords)
{
    // Two records announced, the column flag cut off.
    const Bytes broken = kxtest::fromHex("01 00000002");

    // The records held before are gone after the failed read, and the returned position, 0, is the
    // same as for a good block.
    net::NetSubscribeResponse subscribe(bars());
    EXPECT_EQ(subscribe.read(broken, 0), 0);
    EXPECT_TRUE(subscribe.values.empty());

    net::NetPersistResponse persist;
    const Bytes in = concat(kxtest::fromHex(kPersistFixed), broken);
    // A broken block does not refuse the message: the position after the fixed fields is returned,
    // those fields are kept and only the records are missing.
    EXPECT_EQ(persist.read(in, 0), kPersistFixedSize);
    EXPECT_EQ(persist.field5, 0x10203045);
    EXPECT_TRUE(persist.values.empty());
}

TEST_F(LegacyRecordBodiesTest, PersistWritesFixedFieldsAtPosAndTheBlockAtTheEnd)
{
    const Bytes block = encoded(0, bars());
    EXPECT_EQ(block[kColumnFlag], 1) << "the persist block may use columns";
    const Bytes fixed = kxtest::fromHex(kPersistFixed);
    const int total = kPersistFixedSize + static_cast<int>(block.size());

    Bytes empty;
    EXPECT_EQ(persistSample(bars()).write(empty, 0), total);
    EXPECT_EQ(toHex(empty), toHex(concat(fixed, block)));

    // The fixed fields take bytes 0 to 29, bytes 30 to 99 stay 0xEE and the block starts at 100.
    // The result is still 30 plus the block's size, which is the end of the data only if the
    // buffer was empty at first.
    Bytes hundred(100, 0xEE);
    EXPECT_EQ(persistSample(bars()).write(hundred, 0), total);
    ASSERT_EQ(hundred.size(), 100 + block.size());
    EXPECT_EQ(toHex(Bytes(hundred.begin(), hundred.begin() + kPersistFixedSize)), toHex(fixed));
    EXPECT_EQ(hundred[kPersistFixedSize], 0xEE);
    EXPECT_EQ(toHex(Bytes(hundred.begin() + 100, hundred.end())), toHex(block));

    // Takes a block that is already encoded and adds it unchanged; any bytes will do, and the
    // result is 30 + 3 = 33.
    Bytes preEncoded;
    const Bytes someBytes = {1, 2, 3};
    EXPECT_EQ(persistSample({}).writeEncoded(preEncoded, 0, someBytes), kPersistFixedSize + 3);
    EXPECT_EQ(toHex(preEncoded), toHex(concat(fixed, someBytes)));
}

TEST_F(LegacyRecordBodiesTest, PersistReadsReturnThePositionAfterTheFixedFields)
{
    const Bytes in = concat(Bytes(2, 0x55), concat(kxtest::fromHex(kPersistFixed), encoded(0, bars())));
    const int afterFixed = 2 + kPersistFixedSize;

    net::NetPersistResponse message;
    EXPECT_EQ(message.read(in, 2), afterFixed);
    EXPECT_EQ(message.field1, "long1");
    EXPECT_EQ(message.field4, -260);
    expectBars(message.values);

    // Here the records go to the separate vector, and the message receives the fixed fields alone.
    net::NetPersistResponse fixedOnly;
    std::vector<StructValue> values;
    EXPECT_EQ(net::NetPersistResponse::readRecords(in, 2, fixedOnly, values), afterFixed);
    EXPECT_EQ(fixedOnly.field2, "long2");
    EXPECT_TRUE(fixedOnly.values.empty());
    expectBars(values);

    std::string xml;
    net::NetPersistResponse withXml;
    EXPECT_EQ(net::NetPersistResponse::readXml(in, 2, withXml, xml), afterFixed);
    EXPECT_EQ(withXml.field3, 0x10203043);
    EXPECT_EQ(xml.compare(0, 4, "<st "), 0);

    std::string text1, text2;
    std::int32_t number3 = 0, number4 = 0, number5 = 0;
    EXPECT_EQ(net::NetPersistResponse::readFixedFields(in, 2, text1, text2, number3, number4, number5),
              afterFixed);
    EXPECT_EQ(text1 + text2, "long1long2");
    EXPECT_EQ(number5, 0x10203045);
}

TEST_F(LegacyRecordBodiesTest, PersistRefusesFixedFieldsCutShort)
{
    const Bytes fixed = kxtest::fromHex(kPersistFixed);
    // The cuts fall before anything, inside the first count, right after the first text, inside
    // the third field and one byte before the end. At 9 the first text is complete, yet "old" must
    // survive: nothing is stored until all five fields are there.
    for (const int length : {0, 3, 9, 20, kPersistFixedSize - 1}) {
        SCOPED_TRACE(length);
        const Bytes cut(fixed.begin(), fixed.begin() + length);

        net::NetPersistResponse message("old", "", 7, 7, 7, bars());
        EXPECT_EQ(message.read(cut, 0), kBadPosition);
        EXPECT_EQ(message.field1, "old");
        EXPECT_EQ(message.field3, 7);
        EXPECT_EQ(message.values.size(), 2u);

        std::string text1 = "old", text2;
        std::int32_t number3 = 7, number4 = 7, number5 = 7;
        EXPECT_EQ(net::NetPersistResponse::readFixedFields(cut, 0, text1, text2, number3, number4, number5),
                  kBadPosition);
        EXPECT_EQ(text1, "old");
        EXPECT_EQ(number3, 7);
    }
}

// A record the templates cannot type makes the encoder throw part-way; the
// messages carry on with what it produced.
TEST_F(LegacyRecordBodiesTest, EncodingFailuresAreSwallowed)
{
    StructValue wrong = bar(1, 1, 1);
    // Index 1 is Volume, declared as an int in the templates, so a text there cannot be encoded.
    wrong.values[1] = std::string("not an int");
    const std::vector<StructValue> values = {wrong};

    Bytes subscribed(3, 0xEE);
    EXPECT_EQ(net::NetSubscribeResponse(values).write(subscribed, 1), 1);
    // Compares only the three bytes held before, because the encoder may have added part of a
    // block behind them before it threw.
    EXPECT_EQ(toHex(Bytes(subscribed.begin(), subscribed.begin() + 3)), "EEEEEE");

    Bytes persisted;
    const int next = persistSample(values).write(persisted, 0);
    // The buffer was empty at first, so position and size agree even when the block is only a
    // part.
    EXPECT_EQ(next, static_cast<int>(persisted.size())) << "the bytes produced are counted";
    EXPECT_EQ(toHex(Bytes(persisted.begin(), persisted.begin() + kPersistFixedSize)), kPersistFixed);
}

} // namespace
