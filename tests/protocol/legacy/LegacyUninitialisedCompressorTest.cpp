// The record-carrying messages in a program whose compressor module was never
// initialised: every call into the module throws, and the messages carry on
// without records. A program of its own, since the module cannot be reset.
#include <string>

#include <gtest/gtest.h>

#include "global/Compressor.h"
#include "protocol/legacy/NetPersistResponse.h"
#include "protocol/legacy/NetSubHistoryResponse.h"
#include "protocol/legacy/NetSubscribeResponse.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using data::fast::StructValue;
using kxtest::toHex;

const char kPersistFixed[] = "000000056C6F6E6731000000056C6F6E673210203043FFFFFEFC10203045";
const int kPersistFixedSize = 30;
// A block of no records: what an initialised module would read as empty.
const char kEmptyBlock[] = "0100000000";

std::vector<StructValue> oneRecord()
{
    StructValue value(20, 1, "SH", "600000");
    value.values = {1.5, 2};
    return {value};
}

TEST(LegacyUninitialisedCompressorTest, BlockMessagesKeepTheirPositions)
{
    ASSERT_FALSE(getIncrementalCompressor());

    const Bytes before(6, 0xEE);
    Bytes buffer = before;
    net::NetSubscribeResponse subscribe(oneRecord());
    EXPECT_EQ(subscribe.write(buffer, 2), 2);
    EXPECT_EQ(subscribe.writeCompact(buffer, 2), 2);
    EXPECT_EQ(net::NetSubHistoryResponse(oneRecord()).write(buffer, 2), 2);
    EXPECT_EQ(toHex(buffer), toHex(before));

    const Bytes in = kxtest::fromHex(std::string("AAAA") + kEmptyBlock);
    EXPECT_EQ(subscribe.read(in, 2), 2);
    EXPECT_TRUE(subscribe.values.empty()) << "the module empties the records before it refuses";
    net::NetSubHistoryResponse history(oneRecord());
    EXPECT_EQ(history.read(in, 2), 2);

    std::string xml = "kept";
    EXPECT_EQ(subscribe.readXml(in, 2, xml), 2);
    EXPECT_EQ(xml, "kept");
}

TEST(LegacyUninitialisedCompressorTest, PersistCarriesItsFixedFieldsAlone)
{
    const net::NetPersistResponse sample("long1", "long2", 0x10203043, -260, 0x10203045, oneRecord());
    Bytes buffer;
    EXPECT_EQ(sample.write(buffer, 0), kPersistFixedSize);
    EXPECT_EQ(toHex(buffer), kPersistFixed);

    const Bytes in = kxtest::fromHex(std::string(kPersistFixed) + kEmptyBlock);
    net::NetPersistResponse message;
    EXPECT_EQ(message.read(in, 0), kPersistFixedSize);
    EXPECT_EQ(message.field1, "long1");
    EXPECT_EQ(message.field5, 0x10203045);

    std::string xml = "kept";
    EXPECT_EQ(net::NetPersistResponse::readXml(in, 0, message, xml), kPersistFixedSize);
    EXPECT_EQ(xml, "kept");
}

} // namespace
