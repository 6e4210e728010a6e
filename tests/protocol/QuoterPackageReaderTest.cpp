#include "protocol/QuoterPackageReader.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "protocol/BytePrimitives.h"
#include "protocol/Crc16.h"
#include "protocol/NetPackage.h"
#include "protocol/Package.h"
#include "protocol/ProtocalHelper.h"
#include "support/CapturingAppender.h"
#include "support/HexBytes.h"

namespace {

using namespace net;
using Bytes = std::vector<unsigned char>;

// A history frame as the server sends it, produced once outside this code
// (Python's struct and zlib, the openssl command line with the derived key
// and IV): request 42, a block of 300 bytes counting 0 to 6, compressed and
// enciphered. The 4-byte length field is cut off, as the connection does.
const char *const kHistory42 = "00000059D9094001C049E11B67AB8A2EF505942F8B03DAFB1A72106987B448770D6368"
                               "2A3059FD05F2F5A89E2C5E4DBE4CB78F6416ECD82C";

// Every call, one line each.
class RecordingHandler : public IQuoterPackageHandler
{
public:
    void onLoginAnswer(std::int32_t result) override { calls.push_back("login " + std::to_string(result)); }
    void onKickout(std::int32_t code, const std::string &text) override
    {
        calls.push_back("kickout " + std::to_string(code) + " " + text);
    }
    void onHistory(std::int32_t requestId, std::vector<unsigned char> &block) override
    {
        calls.push_back("history " + std::to_string(requestId) + " " + kxtest::toHex(block));
        blocks.push_back(block);
    }
    void onRealtimeDaily(const std::string &market, std::int32_t meta, std::int32_t field,
                         std::vector<unsigned char> &block) override
    {
        calls.push_back("daily " + market + " " + std::to_string(meta) + " " + std::to_string(field) + " "
                        + kxtest::toHex(block));
    }
    void onRealtimeStockly(const std::string &market, const std::string &code, std::int32_t meta,
                           std::vector<std::int32_t> &fields, std::vector<unsigned char> &block) override
    {
        std::string text = "stockly " + market + " " + code + " " + std::to_string(meta);
        for (const std::int32_t field : fields)
            text += " " + std::to_string(field);
        calls.push_back(text + " " + kxtest::toHex(block));
    }
    void onMarketStatus(const std::string &market, std::int32_t status, std::int32_t detail) override
    {
        calls.push_back("status " + market + " " + std::to_string(status) + " " + std::to_string(detail));
    }
    void onMonitorMsg(const monitor::MonitorMsg &msg) override { calls.push_back("monitor " + msg.toText()); }
    void onECommerceText(const std::string &text) override { calls.push_back("ecommerce " + text); }

    std::vector<std::string> calls;
    std::vector<Bytes> blocks;
};

// A frame body: header (service, checksum, flags, type) and payload.
Bytes frame(std::uint16_t type, const Bytes &payload, std::uint8_t compression = 0,
            std::uint8_t encryption = 0, std::uint8_t scramble = 0)
{
    NetPackage package;
    package.header.type = type;
    package.header.compression = compression;
    package.header.encryption = encryption;
    package.header.scramble = scramble;
    package.header.checksum = crc16(payload);
    package.payload = payload;
    const Bytes whole = package.toVector();
    return Bytes(whole.begin() + 4, whole.end());
}

Bytes withChecksum(Bytes body, std::uint32_t checksum)
{
    int pos = 1;
    pos = writeInt32BE(body, pos, checksum);
    return body;
}

std::vector<std::string> read(const Bytes &body)
{
    RecordingHandler handler;
    quoter::readPackage(body, handler);
    return handler.calls;
}

TEST(QuoterPackageReaderTest, GoldenHistoryFrameIsDeciphered)
{
    RecordingHandler handler;
    quoter::readPackage(kxtest::fromHex(kHistory42), handler);
    ASSERT_EQ(handler.blocks.size(), 1u);
    Bytes block;
    for (int i = 0; i < 300; ++i)
        block.push_back(static_cast<unsigned char>(i % 7));
    EXPECT_EQ(handler.blocks[0], block);
    EXPECT_EQ(handler.calls[0].substr(0, 11), "history 42 ");
}

// Where the quote client's reader and the generic codec part: which
// checksum counts, scrambling, other ciphers and empty payloads. Both keep
// their own rule; the shared steps do the work.
TEST(QuoterPackageReaderTest, RulesOfTheQuoteClientBesideThoseOfTheGenericCodec)
{
    const Bytes text = kxtest::bytesOf("2=5|$");
    struct Case
    {
        const char *name;
        Bytes body;
        std::vector<std::string> quoter;
        bool generic;
    };
    const Case cases[] = {
        {"checksum 0 over a payload", withChecksum(frame(0x0028, text), 0), {}, true},
        {"empty payload, any checksum", withChecksum(frame(0x0028, {}), 0x1234), {"monitor $"}, false},
        {"scrambled", frame(0x0028, text, 0, 0, 1), {"monitor 2=5|$"}, true},
        {"DES bits", frame(0x0028, text, 0, 1), {"monitor 2=5|$"}, false},
        {"enciphered, empty", frame(0x0028, {}, 0, 2), {"monitor $"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.body), c.quoter);
        Package package;
        package.setFrameBody(c.body);
        PackageHeader header;
        Bytes plain;
        EXPECT_EQ(protocal::ProtocalHelper::decodePayload(package, header, plain), c.generic);
    }
}

// A login answer that cannot be deciphered or inflated ends the login; a
// frame that is cut short or damaged on the way tells nothing.
TEST(QuoterPackageReaderTest, UnreadableFramesAreDroppedAndLogged)
{
    kxtest::LogCapture log({"KxStdFile"});
    const Bytes garbage = kxtest::fromHex("00112233445566778899AABBCCDDEEFF");
    Bytes badZip = kxtest::bytesOf("ZiPeDiT garbage");
    const std::string unreadable = "login " + std::to_string(quoter::kUnreadableLoginAnswer);
    EXPECT_EQ(read(frame(0x1001, garbage, 0, 2)), std::vector<std::string> {unreadable});
    EXPECT_EQ(read(frame(0x1001, badZip, 1)), std::vector<std::string> {unreadable});
    EXPECT_EQ(read(frame(0x1001, kxtest::fromHex("0000"))), std::vector<std::string> {unreadable});
    EXPECT_TRUE(read(frame(0x4001, badZip, 1)).empty());
    EXPECT_TRUE(read(withChecksum(frame(0x1001, garbage, 0, 2), 7)).empty());
    EXPECT_TRUE(read(Bytes(7, 0)).empty());
    EXPECT_EQ(log.matching("Recv package with broken checksum").size(), 1u);
    EXPECT_EQ(log.matching("Recv package too short, 7 bytes").size(), 1u);
    EXPECT_EQ(log.matching("dropped").size(), 4u);
}

// Pushed packages read field by field; a field that would leave the payload
// drops the whole package.
TEST(QuoterPackageReaderTest, PushedPackagesAndTheirFields)
{
    struct Case
    {
        const char *name;
        std::uint16_t type;
        const char *payload;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"history", 0x4001, "0000000B 00000003 010203", {"history 11 010203"}},
        {"history, empty block", 0x4001, "0000000B 00000000", {"history 11 "}},
        {"history, bytes after the block", 0x4001, "0000000B 00000002 010203", {"history 11 0102"}},
        {"history, block beyond the payload", 0x4001, "00000003 00000064 616263", {}},
        {"history, negative block", 0x4001, "00000003 FFFFFFFF", {}},
        {"day bars", 0x4002, "00000002 5348 00004E22 00000004 00000001 07", {"daily SH 20002 4 07"}},
        {"day bars, other type", 0x4022, "00000002 535A 00004E21 00000005 00000000", {"daily SZ 20001 5 "}},
        {"day bars, cut in the market", 0x4002, "00000002 53", {}},
        {"day bars, bytes after the block",
         0x4002,
         "00000002 5348 00004E22 00000004 00000001 07 08",
         {"daily SH 20002 4 07"}},
        {"ticks",
         0x4003,
         "00000002 5348 00000006 363030303030 00000001 00000002 00000002 00000003 00000001 09",
         {"stockly SH 600000 1 2 3 09"}},
        {"ticks, more fields than bytes",
         0x4003,
         "00000002 5348 00000006 363030303030 00000001 10000000 00000002",
         {}},
        {"kick-out", 0x1034, "00000002 00000003 647570", {"kickout 2 dup"}},
        {"kick-out, cut short", 0x1034, "000000", {}},
        {"login accepted", 0x1001, "00000004BBB6D3AD000000000000000000000001FFFFFFFF", {"login 0"}},
        {"login refused", 0x1001, "00000004BBB6D3AD000000000000000300000001FFFFFFFF", {"login 3"}},
        {"e-commerce text", 0x1031, "B9E3B8E6", {"ecommerce \xB9\xE3\xB8\xE6"}},
        {"e-commerce, empty", 0x1031, "", {}},
        {"definitions", 0x1007, "00", {}},
        {"unknown type", 0x5555, "00", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(frame(c.type, kxtest::fromHex(c.payload))), c.calls);
    }
}

// The first record of a market-status package names the market and holds
// the status and its detail; the record block is read with the data
// definitions installed.
TEST(QuoterPackageReaderTest, MarketStatusIsTheFirstRecordOfItsBlock)
{
    auto parser = boost::make_shared<::data::fast::XmlTemplateParser>();
    ASSERT_TRUE(parser->parse("<MarketData><DataTypes><DataType id=\"1\" category=\"int\" unit=\"1\"/>"
                              "<DataType id=\"2\" category=\"double\" unit=\"1\" precision=\"2\"/>"
                              "</DataTypes><Structs><Struct id=\"21\" name=\"Status\" granularity=\"0\">"
                              "<Fields><Field type=\"1\" id=\"1\">State</Field><Field type=\"1\" id=\"2\">"
                              "Phase</Field></Fields></Struct><Struct id=\"20\" name=\"Bar\" "
                              "granularity=\"0\"><Fields><Field type=\"2\" id=\"1\">Close</Field>"
                              "<Field type=\"1\" id=\"2\">Volume</Field></Fields></Struct></Structs>"
                              "</MarketData>"));
    initIncrementalCompressor(parser);
    // Blocks in the layout of the compressor's worked examples: big-endian,
    // one record, meta, time tag, market, code, then the values of one
    // category (ints) or each with its own (a double first).
    EXPECT_EQ(read(frame(0x0011,
                         kxtest::fromHex("01 00000001 00000015 00016B48 535A 06 303030303031"
                                         " 00000002 01 01 00000002 00000005"))),
              std::vector<std::string> {"status SZ 2 5"});
    kxtest::LogCapture log({"KxStdFile"});
    EXPECT_TRUE(read(frame(0x0011,
                           kxtest::fromHex("01 00000001 00000014 0134D6E6 5348 06 363030303030"
                                           " 00000002 00 02 0000000000002540 01 00000005")))
                    .empty());
    EXPECT_TRUE(log.contains("market status without two integer values"));
    EXPECT_TRUE(read(frame(0x0011, kxtest::fromHex("0100000000"))).empty());
}

} // namespace
