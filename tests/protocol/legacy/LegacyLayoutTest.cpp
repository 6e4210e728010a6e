// Payload layouts of the older message set, one table over every message and
// record: golden bytes, positions, round trips and payloads cut short.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "protocol/BytePrimitives.h"
#include "protocol/legacy/NetKeepAlive.h"
#include "protocol/legacy/NetKeepAliveResponse.h"
#include "protocol/legacy/NetLogin.h"
#include "protocol/legacy/NetLoginResponse.h"
#include "protocol/legacy/NetLogout.h"
#include "protocol/legacy/NetPCConfigChange.h"
#include "protocol/legacy/NetPersistExceptionResponse.h"
#include "protocol/legacy/NetPersistRead.h"
#include "protocol/legacy/NetQuadInt.h"
#include "protocol/legacy/NetQueryData.h"
#include "protocol/legacy/NetQueryDataResponse.h"
#include "protocol/legacy/NetRequest0008.h"
#include "protocol/legacy/NetRequest0009.h"
#include "protocol/legacy/NetRequest0010.h"
#include "protocol/legacy/NetRequest0012.h"
#include "protocol/legacy/NetRequest0013.h"
#include "protocol/legacy/NetRequest0016.h"
#include "protocol/legacy/NetRequest0A00.h"
#include "protocol/legacy/NetRequest0A01.h"
#include "protocol/legacy/NetRequest0A02.h"
#include "protocol/legacy/NetRequest0A03.h"
#include "protocol/legacy/NetRequest0A04.h"
#include "protocol/legacy/NetRequest0A05.h"
#include "protocol/legacy/NetRequest0A06.h"
#include "protocol/legacy/NetRequest0A07.h"
#include "protocol/legacy/NetRequest0A08.h"
#include "protocol/legacy/NetRequest0A09.h"
#include "protocol/legacy/NetRequest0A10.h"
#include "protocol/legacy/NetRequest0A11.h"
#include "protocol/legacy/NetRequest0A12.h"
#include "protocol/legacy/NetRequest0A13.h"
#include "protocol/legacy/NetRequest0A14.h"
#include "protocol/legacy/NetRequest0A15.h"
#include "protocol/legacy/NetRequest0A16.h"
#include "protocol/legacy/NetRequest0A17.h"
#include "protocol/legacy/NetRequest0A18.h"
#include "protocol/legacy/NetRequest0A1A.h"
#include "protocol/legacy/NetResponse1008.h"
#include "protocol/legacy/NetResponse1009.h"
#include "protocol/legacy/NetResponse1009B.h"
#include "protocol/legacy/NetResponse1010.h"
#include "protocol/legacy/NetResponse1013.h"
#include "protocol/legacy/NetResponse1026.h"
#include "protocol/legacy/NetResponse1030.h"
#include "protocol/legacy/NetResponse1031.h"
#include "protocol/legacy/NetResponse1A00.h"
#include "protocol/legacy/NetResponse1A01.h"
#include "protocol/legacy/NetResponse1A02.h"
#include "protocol/legacy/NetResponse1A03.h"
#include "protocol/legacy/NetResponse1A03B.h"
#include "protocol/legacy/NetResponse1A04.h"
#include "protocol/legacy/NetResponse1A05.h"
#include "protocol/legacy/NetResponse1A06.h"
#include "protocol/legacy/NetResponse1A08.h"
#include "protocol/legacy/NetResponse1A09.h"
#include "protocol/legacy/NetResponse1A10.h"
#include "protocol/legacy/NetResponse1A11.h"
#include "protocol/legacy/NetSeqID.h"
#include "protocol/legacy/NetSubscribe.h"
#include "protocol/legacy/NetTextIntPair.h"
#include "protocol/legacy/NetUnSubscribe.h"
#include "protocol/legacy/NetUnSubscribeResponse.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using kxtest::toHex;
using net::kBadPosition;

// Stands for the type of a record that has no protocolNum, such as NetTextIntPair, and so cannot
// collide with the message types in the table.
constexpr int kNoType = -1;

// One message or record behind a common face.
class Codec
{
public:
    // Needed because the tests destroy the adapters through unique_ptr<Codec>; the message inside
    // would not be destroyed properly otherwise.
    virtual ~Codec() = default;
    // Not const, since writing may change a message: some of them update their count field from
    // the list they hold.
    virtual int write(Bytes &buffer, int pos) = 0;
    virtual int read(const Bytes &buffer, int pos) = 0;
    virtual int protocolNum() const = 0;
};

// The fallback, picked when the specialisation below drops out because the expression inside
// void_t does not compile for T.
template<class T, class = void> struct HasProtocolNum : std::false_type
{
};
// Chosen when protocolNum can be called on a const T. The const matters, because CodecOf makes the
// call from a const method.
template<class T>
struct HasProtocolNum<T, std::void_t<decltype(std::declval<const T &>().protocolNum())>> : std::true_type
{
};

// Adapts one concrete class to Codec by forwarding to it. The legacy classes therefore need no
// common base; having write and read with these signatures is enough.
template<class Message> class CodecOf final : public Codec
{
public:
    // Copies the message, so the adapter owns its state and a test can read into it without
    // touching the sample it came from.
    explicit CodecOf(const Message &message)
        : m_message(message)
    {
    }
    int write(Bytes &buffer, int pos) override { return m_message.write(buffer, pos); }
    int read(const Bytes &buffer, int pos) override { return m_message.read(buffer, pos); }
    int protocolNum() const override
    {
        // The branch not taken is discarded at compile time. With a plain if, a record without
        // protocolNum would fail to compile here.
        if constexpr (HasProtocolNum<Message>::value)
            return m_message.protocolNum();
        else
            return kNoType;
    }

private:
    Message m_message;
};

// One row of the table. The four parameterised tests get all they know about a message from here,
// so a new message is covered by adding a row.
struct LayoutCase
{
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters, digits and underscores.
    std::string name;
    // Not unique: NetResponse1009 and NetResponse1009B both use 0x1009, and NetResponse1A03 and
    // NetResponse1A03B both use 0x1A03.
    int type;
    // A factory rather than an object, because writing or reading may change a message and each
    // test must start from an unused one.
    std::function<std::unique_ptr<Codec>()> sample;
    // Makes a default-constructed message, the starting point for the reads.
    std::function<std::unique_ptr<Codec>()> fresh;
    // The expected payload alone, without any frame header around it.
    Bytes golden;
    // Length of a byte block's body that ends the payload: a payload cut
    // inside it reads as an empty block and reports the declared end.
    int blockBody;
};

// Message is deduced from the sample, which lets one function build rows for unrelated classes.
// blockBody stays 0 unless the payload ends in a byte block.
template<class Message>
LayoutCase layout(const char *name, int type, const Message &sample, const char *golden, int blockBody = 0)
{
    // The first lambda captures the sample by copy. It has to: the table passes temporaries, and a
    // captured reference would dangle by the time a test calls it. The second needs nothing but
    // the type.
    return {name,
            type,
            [sample] { return std::unique_ptr<Codec>(new CodecOf<Message>(sample)); },
            [] { return std::unique_ptr<Codec>(new CodecOf<Message>(Message())); },
            kxtest::fromHex(golden),
            blockBody};
}

// Joins the parts in the order given; the tests use it to put filler bytes before and after a
// golden payload.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Golden payloads from Python's struct module (big-endian). The samples give
// field i of a record a value derived from i, so a field moved, dropped or
// written in the wrong kind changes the bytes; u32 fields alternate between
// positive and negative values. NetRequest0A03 is the worked example of the
// message set; the f64 of NetRequest0013 and the f32 of NetResponse1010 hold
// 1.0 and the first u16 of NetRequest0A16 holds 0x0102.
std::vector<LayoutCase> layoutCases()
{
    // The values follow the field's number i: 0x10203040 + i or -(256 + i) for four-byte numbers,
    // 0xB000 + i for two bytes, 0xA0 + i for one, and "s" or "long" plus i for texts with a
    // one-byte or four-byte count. Field 4 as -260 is FFFFFEFC, and "s1" is 02 73 31. Long golden
    // strings are split over two literals, sometimes in the middle of a byte; the compiler joins
    // them before fromHex sees them.
    return {
        layout("NetLogin", 0x0001, net::NetLogin("long1", "long2"), "000000056C6F6E6731000000056C6F6E6732"),
        layout("NetLogout", 0x0002, net::NetLogout("long1"), "000000056C6F6E6731"),
        layout("NetSubscribe", 0x0003, net::NetSubscribe(0x10203041, "long2", "long3", -260, 0x10203045),
               "10203041000000056C6F6E6732000000056C6F6E6733FFFFFEFC10203045"),
        layout("NetUnSubscribe", 0x0004, net::NetUnSubscribe(0x10203041, "long2", "long3", -260, 0x10203045),
               "10203041000000056C6F6E6732000000056C6F6E6733FFFFFEFC10203045"),
        layout("NetQueryData", 0x0005,
               net::NetQueryData(0x10203041, "long2", "long3", -260, 0x10203045, -262),
               "10203041000000056C6F6E6732000000056C6F6E6733FFFFFEFC10203045FFFFFEFA"),
        layout("NetKeepAlive", 0x0006, net::NetKeepAlive(0xF0E0D0C0u), "F0E0D0C0"),
        layout("NetSeqID", 0x0007, net::NetSeqID(0x10203041), "10203041"),
        layout("NetLoginResponse", 0x1001, net::NetLoginResponse("long1", "long2", 0x10203043),
               "000000056C6F6E6731000000056C6F6E673210203043"),
        layout("NetUnSubscribeResponse", 0x1004, net::NetUnSubscribeResponse(0x10203041, "long2", "long3"),
               "10203041000000056C6F6E6732000000056C6F6E6733"),
        layout("NetQueryDataResponse", 0x1005,
               net::NetQueryDataResponse(0x10203041, "long2", "long3", -260, 0x10203045, -262,
                                         Bytes {0x07, 0xFF, 0x00}),
               "10203041000000056C6F6E6732000000056C6F6E6733FFFFFEFC10203045FFFFFEFA0000000307FF00", 3),
        layout("NetKeepAliveResponse", 0x1006, net::NetKeepAliveResponse(258), "00000102"),
        layout("NetPersistRead", 0x1011, net::NetPersistRead("long1", "long2", 0x10203043, -260, 0x10203045),
               "000000056C6F6E6731000000056C6F6E673210203043FFFFFEFC10203045"),
        layout("NetPersistExceptionResponse", 0x1015,
               net::NetPersistExceptionResponse("long1", "long2", 0x10203043, -260, 0x10203045, "long6"),
               "000000056C6F6E6731000000056C6F6E673210203043FFFFFEFC10203045000000056C6F6E6736"),
        layout("NetPCConfigChange", 0x1037, net::NetPCConfigChange("long1"), "000000056C6F6E6731"),
        layout("NetRequest0008", 0x0008,
               net::NetRequest0008 {"s1", "s2", 0xA3, -260, 0xB005, 0xA6, 0x10203047, -264},
               "027331027332A3FFFFFEFCB005A610203047FFFFFEF8"),
        layout("NetRequest0009", 0x0009, net::NetRequest0009 {"s1", -258}, "027331FFFFFEFE"),
        layout("NetRequest0012", 0x0012,
               net::NetRequest0012 {"s1", "s2", 0xA3, -260, 0xB005, 0xA6, 0x10203047, -264},
               "027331027332A3FFFFFEFCB005A610203047FFFFFEF8"),
        layout("NetRequest0013", 0x0013, net::NetRequest0013 {"s1", -258, 0x10203043, -260, 1.0, -262},
               "027331FFFFFEFE10203043FFFFFEFC3FF0000000000000FFFFFEFA"),
        layout("NetRequest0016", 0x0016, net::NetRequest0016 {0x10203041}, "10203041"),
        layout("NetRequest0A00", 0x0A00, net::NetRequest0A00 {}, ""),
        layout("NetRequest0A01", 0x0A01, net::NetRequest0A01 {0x10203041, -258, 0x10203043, -260},
               "10203041FFFFFEFE10203043FFFFFEFC"),
        layout("NetRequest0A02", 0x0A02,
               net::NetRequest0A02 {0x10203041, -258, 0xA3, -260, 0x10203045, "s6", 0xA7, 0xA8, "s9", "s10",
                                    "s11", "s12", "s13", 0xAE, 0x1020304F, "s16"},
               "10203041FFFFFEFEA3FFFFFEFC10203045027336A7A802733903733130037331310373313203733133AE1020304F0"
               "3733136"),
        layout("NetRequest0A03", 0x0A03, net::NetRequest0A03 {1, 2, "ab"},
               "00 00 00 01 00 00 00 02 02 61 62"),
        layout("NetRequest0A04", 0x0A04, net::NetRequest0A04 {0x10203041, -258, 0x10203043, "long4", 0xA5},
               "10203041FFFFFEFE10203043000000056C6F6E6734A5"),
        layout("NetRequest0A05", 0x0A05, net::NetRequest0A05 {0x10203041, -258, 0x10203043},
               "10203041FFFFFEFE10203043"),
        layout("NetRequest0A06", 0x0A06, net::NetRequest0A06 {0x10203041, -258, 0x10203043},
               "10203041FFFFFEFE10203043"),
        layout("NetRequest0A07", 0x0A07,
               net::NetRequest0A07 {0x10203041, -258, 0x10203043, "long4", 0x10203045, -262},
               "10203041FFFFFEFE10203043000000056C6F6E673410203045FFFFFEFA"),
        layout("NetRequest0A08", 0x0A08,
               net::NetRequest0A08 {0x10203041, -258, 0x10203043, -260, 0x10203045, -262, 0x10203047, -264,
                                    0x10203049},
               "10203041FFFFFEFE10203043FFFFFEFC10203045FFFFFEFA10203047FFFFFEF810203049"),
        layout("NetRequest0A09", 0x0A09,
               net::NetRequest0A09 {0x10203041, -258, 0x10203043, -260, "s5", -262, 0x10203047, -264,
                                    0x10203049},
               "10203041FFFFFEFE10203043FFFFFEFC027335FFFFFEFA10203047FFFFFEF810203049"),
        layout("NetRequest0A10", 0x0A10,
               net::NetRequest0A10 {0x10203041, -258, 0x10203043, "s4", 0x10203045, -262, 0x10203047},
               "10203041FFFFFEFE1020304302733410203045FFFFFEFA10203047"),
        layout("NetRequest0A11", 0x0A11, net::NetRequest0A11 {0x10203041, -258, "s3", "s4", "s5", -262, 0xA7},
               "10203041FFFFFEFE027333027334027335FFFFFEFAA7"),
        layout("NetRequest0A12", 0x0A12, net::NetRequest0A12 {0x10203041, -258, "s3", 0xA4, 0xA5},
               "10203041FFFFFEFE027333A4A5"),
        layout("NetRequest0A13", 0x0A13, net::NetRequest0A13 {0x10203041, -258, 0x10203043, "s4", 0xA5},
               "10203041FFFFFEFE10203043027334A5"),
        layout("NetRequest0A14", 0x0A14, net::NetRequest0A14 {0x10203041, -258, "s3"},
               "10203041FFFFFEFE027333"),
        layout("NetRequest0A15", 0x0A15,
               net::NetRequest0A15 {0x10203041, -258, 0x10203043, "s4", "s5", "long6", 0x10203047, -264},
               "10203041FFFFFEFE10203043027334027335000000056C6F6E673610203047FFFFFEF8"),
        layout("NetRequest0A16", 0x0A16,
               net::NetRequest0A16 {0x10203041, -258, 0x10203043, 0x102, 0xB005, -262, 0x10203047, -264,
                                    0x10203049, -266},
               "10203041FFFFFEFE102030430102B005FFFFFEFA10203047FFFFFEF810203049FFFFFEF6"),
        layout("NetRequest0A17", 0x0A17,
               net::NetRequest0A17 {0x10203041, -258, 0x10203043, -260, "s5", "s6", 0x10203047, -264,
                                    0x10203049},
               "10203041FFFFFEFE10203043FFFFFEFC02733502733610203047FFFFFEF810203049"),
        layout("NetRequest0A18", 0x0A18,
               net::NetRequest0A18 {0x10203041, -258, 0x10203043, -260, 0x10203045, -262},
               "10203041FFFFFEFE10203043FFFFFEFC10203045FFFFFEFA"),
        layout("NetRequest0A1A", 0x0A1A, net::NetRequest0A1A {0x10203041, -258, "s3", "s4", 0x10203045, -262},
               "10203041FFFFFEFE02733302733410203045FFFFFEFA"),
        layout("NetResponse1008", 0x1008, net::NetResponse1008 {"s1", -258, 0xA3, "s4"},
               "027331FFFFFEFEA3027334"),
        layout("NetResponse1009", 0x1009, net::NetResponse1009 {"s1", -258, 0xA3, "s4", 0x10203045, -262},
               "027331FFFFFEFEA302733410203045FFFFFEFA"),
        layout("NetResponse1009B", 0x1009, net::NetResponse1009B {"s1", -258, 0xA3}, "027331FFFFFEFEA3"),
        layout("NetResponse1013", 0x1013, net::NetResponse1013 {"s1"}, "027331"),
        layout("NetResponse1026", 0x1026, net::NetResponse1026 {"s1", -258, 0x10203043, -260},
               "027331FFFFFEFE10203043FFFFFEFC"),
        layout("NetResponse1030", 0x1030, net::NetResponse1030 {}, ""),
        layout("NetResponse1031", 0x1031, net::NetResponse1031 {"s1", -258, "long3"},
               "027331FFFFFEFE000000056C6F6E6733"),
        layout("NetResponse1A02", 0x1A02,
               net::NetResponse1A02 {0x10203041, -258, 0xA3, -260, "s5", "s6", "long7", "s8", 0x10203049,
                                     -266, 0x1020304B, -268, "s13", 0xAE, 0xAF, "s16", "s17", 0xB2},
               "10203041FFFFFEFEA3FFFFFEFC027335027336000000056C6F6E673702733810203049FFFFFEF61020304BFFFFFEF"
               "403733133AEAF0373313603733137B2"),
        layout("NetResponse1A03", 0x1A03, net::NetResponse1A03 {0x10203041, -258, 0x10203043},
               "10203041FFFFFEFE10203043"),
        layout("NetResponse1A03B", 0x1A03, net::NetResponse1A03B {0x10203041, -258, "s3", -260, 0xA5},
               "10203041FFFFFEFE027333FFFFFEFCA5"),
        layout("NetResponse1A04", 0x1A04, net::NetResponse1A04 {0x10203041, -258, 0x10203043, -260},
               "10203041FFFFFEFE10203043FFFFFEFC"),
        layout("NetResponse1A05", 0x1A05, net::NetResponse1A05 {0x10203041, -258, "s3"},
               "10203041FFFFFEFE027333"),
        layout("NetResponse1A06", 0x1A06,
               net::NetResponse1A06 {0x10203041, -258, "s3", "s4", "s5", -262, 0x10203047, -264, 0x10203049,
                                     "s10", "s11", "s12", 0xAD, 0xAE, 0xAF},
               "10203041FFFFFEFE027333027334027335FFFFFEFA10203047FFFFFEF810203049037331300373313103733132ADA"
               "EAF"),
        layout("NetResponse1A08", 0x1A08,
               net::NetResponse1A08 {0x10203041, -258, 0x10203043, 0xA4, 0x10203045},
               "10203041FFFFFEFE10203043A410203045"),
        layout("NetResponse1A09", 0x1A09, net::NetResponse1A09 {0x10203041, -258, 0x10203043, 0xA4, "s5"},
               "10203041FFFFFEFE10203043A4027335"),
        layout("NetResponse1A10", 0x1A10, net::NetResponse1A10 {0x10203041, -258, 0x10203043, "s4"},
               "10203041FFFFFEFE10203043027334"),
        layout("NetResponse1A11", 0x1A11,
               net::NetResponse1A11 {0x10203041, -258, 0x10203043, "s4", 0x10203045},
               "10203041FFFFFEFE1020304302733410203045"),
        layout("NetTextIntPair", kNoType, net::NetTextIntPair {"long1", -258, 0x10203043},
               "000000056C6F6E6731FFFFFEFE10203043"),
        layout(
            "NetRequest0010", 0x0010,
            net::NetRequest0010({{"s1", 0x10203042, 0xB003, -260, 0xA5, 0x10203046}, {"", 7, 8, 9, 10, 11}}),
            "0000000202733110203042B003FFFFFEFCA51020304600000000070008000000090A0000000B"),
        layout("NetResponse1010", 0x1010,
               net::NetResponse1010("s1", 1.0f, 0x10203043, -260, {{1, 2, 1.0}, {-3, 4, -2.5}}),
               "0273313F80000010203043FFFFFEFC000200000001000000023FF0000000000000FFFFFFFD00000004C0040000000"
               "00000"),
        layout("NetResponse1A00", 0x1A00,
               net::NetResponse1A00({{"long1", "s2", 0xB003}, {"long4", "s5", 0xB006}}, 0xA7, 0xB008),
               "00000002000000056C6F6E6731027332B003000000056C6F6E6734027335B006A7B008"),
        layout("NetResponse1A01", 0x1A01,
               net::NetResponse1A01(0x10203041, -258, {{0xB001, "s1"}}, {{1, 2}, {3, 4}}, 0x10203047),
               "10203041FFFFFEFE00000001B00102733100000002000100020003000410203047"),
    };
}

// Holds no state of its own; each test below runs once for each row of layoutCases.
class LegacyLayoutTest : public testing::TestWithParam<LayoutCase>
{
};

// Starting from an empty buffer, write must grow it as needed and return the position just after
// its last byte, which at position 0 equals the payload's size.
TEST_P(LegacyLayoutTest, WritesTheGoldenBytes)
{
    const LayoutCase &c = GetParam();
    const std::unique_ptr<Codec> message = c.sample();
    Bytes out;
    EXPECT_EQ(message->write(out, 0), static_cast<int>(c.golden.size()));
    EXPECT_EQ(toHex(out), toHex(c.golden));
    // For a record without a type both sides are kNoType.
    EXPECT_EQ(message->protocolNum(), c.type);
}

// Covers writing into space that already exists, where a message must overwrite its own range and
// neither insert bytes nor cut the buffer.
TEST_P(LegacyLayoutTest, WritesAtItsPositionAndKeepsTheBytesAround)
{
    const LayoutCase &c = GetParam();
    const int size = static_cast<int>(c.golden.size());
    // Four bytes in front, room for the payload and two behind, all 0xEE. A write that strays over
    // either edge, or that changes the buffer's length, shows up in the comparison.
    Bytes out(4 + c.golden.size() + 2, 0xEE);
    // The result is a position in the buffer, not a number of bytes written, so the offset of 4 is
    // part of it.
    EXPECT_EQ(c.sample()->write(out, 4), 4 + size);
    EXPECT_EQ(toHex(out), toHex(concat({Bytes(4, 0xEE), c.golden, Bytes(2, 0xEE)})));
}

// The different filler bytes before and after the payload would show up in the result if the read
// started early or ran on too far.
TEST_P(LegacyLayoutTest, ReadsItsPayloadBackAtAPosition)
{
    const LayoutCase &c = GetParam();
    const int size = static_cast<int>(c.golden.size());
    // Two bytes follow the payload, so the read has to stop by its own layout and not at the end
    // of the buffer. For a message with no fields it returns the 3 it was given.
    const Bytes in = concat({Bytes(3, 0x55), c.golden, Bytes(2, 0x66)});
    // A fresh message rather than the sample, so the values written out below must have come from
    // the payload.
    const std::unique_ptr<Codec> message = c.fresh();
    EXPECT_EQ(message->read(in, 3), 3 + size);
    // Codec gives no access to fields, so the check writes the message again and compares bytes.
    // WritesTheGoldenBytes ties those bytes to the field values, which keeps a matching mistake in
    // read and write from passing unseen.
    Bytes out;
    message->write(out, 0);
    EXPECT_EQ(toHex(out), toHex(c.golden));
}

// Tries each length from nothing up to one byte short, so the cut falls inside counts, texts and
// numbers as well as between fields. A message with an empty payload has nothing to cut, and its
// loop does not run.
TEST_P(LegacyLayoutTest, RefusesAPayloadCutShort)
{
    const LayoutCase &c = GetParam();
    const int size = static_cast<int>(c.golden.size());
    Bytes untouched;
    // Records what a default message writes, as the reference for a read that stored nothing.
    c.fresh()->write(untouched, 0);
    for (int length = 0; length < size; ++length) {
        SCOPED_TRACE(length);
        // Exactly the bytes that are there, so a read past them is a read
        // outside the allocation.
        const Bytes cut(c.golden.begin(), c.golden.begin() + length);
        // Made anew for each length; otherwise something stored at one length could hide or cause
        // a failure at the next.
        const std::unique_ptr<Codec> message = c.fresh();
        const int next = message->read(cut, 0);
        Bytes after;
        message->write(after, 0);
        // True once the block's count is complete but its body is not. The NetQueryDataResponse
        // sample has 34 bytes of fixed fields, a count of 4 and a body of 3, so size is 41 and the
        // lengths 38, 39 and 40 come here.
        if (c.blockBody > 0 && length >= size - c.blockBody) {
            // The declared end lies beyond the bytes supplied, so a caller cannot take a returned
            // position as proof that the payload was complete.
            EXPECT_EQ(next, size);
            // Drops the body and its four-byte count, leaving the 34 bytes of fixed fields. These
            // must have been stored, and the emptied block writes itself as a count of zero.
            const Bytes head(c.golden.begin(), c.golden.end() - c.blockBody - 4);
            EXPECT_EQ(toHex(after), toHex(concat({head, Bytes(4, 0)})));
        } else {
            // The cut fell in a field other than the block's body, or in the block's count, and
            // the whole read is refused.
            EXPECT_EQ(next, kBadPosition);
            // Fields that were complete before the cut must not have been stored either: a refused
            // read is all or nothing.
            EXPECT_EQ(toHex(after), toHex(untouched)) << "a refused read changed the message";
        }
    }
}

// The lambda names each instance after its row, so a failure reads
// EveryRecord/LegacyLayoutTest.WritesTheGoldenBytes/NetLogin instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(EveryRecord, LegacyLayoutTest, testing::ValuesIn(layoutCases()),
                         [](const testing::TestParamInfo<LayoutCase> &info) { return info.param.name; });

// Looks at the fields directly instead of writing them out again, so it also pins which of the
// four numbers lands in which field and that they are read as signed.
TEST(NetQuadIntTest, ReadsFourNumbersAndRefusesFewerBytes)
{
    const Bytes golden = kxtest::fromHex("10203041FFFFFEFE10203043FFFFFEFC");
    net::NetQuadInt quad;
    // Four numbers of four bytes each, so the position after them is 16.
    EXPECT_EQ(quad.read(golden, 0), 16);
    EXPECT_EQ(quad.field1, 0x10203041);
    EXPECT_EQ(quad.field2, -258);
    EXPECT_EQ(quad.field3, 0x10203043);
    EXPECT_EQ(quad.field4, -260);

    net::NetQuadInt cut;
    // With 15 bytes only the last number is incomplete, and still the read is refused.
    EXPECT_EQ(cut.read(Bytes(golden.begin(), golden.end() - 1), 0), kBadPosition);
    // The first number was there in full, but nothing is stored until all four are known to fit.
    EXPECT_EQ(cut.field1, 0);
}

} // namespace
