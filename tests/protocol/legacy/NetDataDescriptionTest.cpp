/*
 * Holds a message that carries a template set in binary form against the bytes its parser writes
 * for itself. Most tests build a reference from loaded() and binaryForm(), then call write() or
 * read() and look at the returned count and at the parser's state. A good read returns the bytes
 * it used, one with nothing left returns 0, and a cut one returns kBadPosition.
 */
#include "protocol/legacy/NetDataDescription.h"

#include <memory>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "data/fast/XmlTemplateParser.h"
#include "protocol/BytePrimitives.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using data::fast::XmlTemplateParser;
using kxtest::toHex;
using net::kBadPosition;

// One DataType and one Struct with a two-byte name and one field with a
// one-byte name: a binary form of 5 + 16 + 4 + (16 + 2 + 12 + 1) = 56 bytes.
const char kTemplates[] = "<MarketData><DataTypes>"
                          "<DataType id=\"2\" category=\"double\" unit=\"1\" precision=\"2\"/>"
                          "</DataTypes><Structs>"
                          "<Struct id=\"20\" name=\"Ba\" granularity=\"5\"><Fields>"
                          "<Field type=\"2\" id=\"1\">C</Field>"
                          "</Fields></Struct>"
                          "</Structs></MarketData>";
// A length, not an end position: writing at 10 and reading at 3 both have to return 56, not 66 or
// 59.
const int kFormSize = 56;

boost::shared_ptr<XmlTemplateParser> loaded()
{
    auto parser = boost::make_shared<XmlTemplateParser>();
    EXPECT_TRUE(parser->parse(kTemplates));
    return parser;
}

Bytes binaryForm(const XmlTemplateParser &parser)
{
    // writeBinary() gives the length through size and the array as its result; the array is
    // released with delete[] once its bytes are copied into the vector.
    int size = 0;
    const std::unique_ptr<char[]> form(parser.writeBinary(size));
    return Bytes(form.get(), form.get() + size);
}

TEST(NetDataDescriptionTest, WriteMakesTheBufferExactlyTheForm)
{
    const auto parser = loaded();
    const net::NetDataDescription description(parser);
    EXPECT_EQ(description.protocolNum(), 0x1007);

    // Neither the 100 old bytes nor the position 10 may show in the result: the buffer has to end
    // up as the 56 bytes of the form.
    Bytes buffer(100, 0xEE);
    EXPECT_EQ(description.write(buffer, 10), kFormSize);
    EXPECT_EQ(toHex(buffer), toHex(binaryForm(*parser)));
}

TEST(NetDataDescriptionTest, ReadMergesTheFormIntoItsParser)
{
    Bytes in(3, 0x55);
    const Bytes form = binaryForm(*loaded());
    in.insert(in.end(), form.begin(), form.end());

    const auto target = boost::make_shared<XmlTemplateParser>();
    net::NetDataDescription description(target);
    EXPECT_EQ(description.read(in, 3), kFormSize);
    EXPECT_TRUE(target->isLoaded());
    EXPECT_EQ(target->getMetaName(20), "Ba");
    EXPECT_EQ(target->getGranularity(20), 5);
    // The precision stands on the DataType, not on the Field, so this shows that the field read
    // back still finds its type 2.
    EXPECT_EQ(target->getFieldType(20, 0).precision, 2);
}

TEST(NetDataDescriptionTest, NothingToReadLeavesTheParserAlone)
{
    net::NetDataDescription description;
    ASSERT_TRUE(description.parser);
    // Position 7 is the end of the seven bytes, which counts as nothing to read and not as a bad
    // position.
    const Bytes in(7, 0x31);
    EXPECT_EQ(description.read(in, 7), 0);
    EXPECT_FALSE(description.parser->isLoaded());
    EXPECT_NE(net::NetDataDescription().parser, description.parser) << "each holds its own parser";
}

TEST(NetDataDescriptionTest, RefusesAFormCutShort)
{
    const Bytes form = binaryForm(*loaded());
    // Starts at 1, since an empty rest is the valid case that returns 0, and ends at 55, one byte
    // short. A new description each round keeps one length from affecting the next.
    for (int length = 1; length < kFormSize; ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(form.begin(), form.begin() + length);
        net::NetDataDescription description;
        EXPECT_EQ(description.read(cut, 0), kBadPosition);
        EXPECT_FALSE(description.parser->isLoaded());
    }
}

} // namespace
