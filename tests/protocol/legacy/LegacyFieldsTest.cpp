// The behaviours of the older message set that a peer may rely on: counts of
// zero, byte blocks that claim too much, lists that append or resize, and
// counts that lie about the payload.
#include <ctime>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "protocol/BytePrimitives.h"
#include "protocol/ProtocalHelper.h"
#include "protocol/legacy/NetKeepAlive.h"
#include "protocol/legacy/NetKeepAliveResponse.h"
#include "protocol/legacy/NetLogin.h"
#include "protocol/legacy/NetPCConfigChange.h"
#include "protocol/legacy/NetQueryDataResponse.h"
#include "protocol/legacy/NetRequest0010.h"
#include "protocol/legacy/NetResponse1010.h"
#include "protocol/legacy/NetResponse1013.h"
#include "protocol/legacy/NetResponse1A00.h"
#include "protocol/legacy/NetResponse1A01.h"
#include "support/HexBytes.h"

namespace {

using Bytes = std::vector<unsigned char>;
using kxtest::fromHex;
using kxtest::toHex;
using net::kBadPosition;

// Takes the message by value, so a count that write brings in line with its elements changes in
// the copy and the caller's message stays as it was.
template<class Message> std::string written(Message message)
{
    Bytes out;
    message.write(out, 0);
    return toHex(out);
}

// Each of the two empty texts travels as a four-byte count of zero with no bytes behind it, which
// makes 4 + 4 = 8. Reading those bytes into a login that already holds texts still consumes both
// counts.
TEST(LegacyFieldsTest, EmptyLoginIsEightZeroBytes)
{
    Bytes out;
    EXPECT_EQ(net::NetLogin().write(out, 0), 8);
    EXPECT_EQ(toHex(out), "0000000000000000");

    net::NetLogin login("user", "secret");
    EXPECT_EQ(login.read(out, 0), 8);
}

// The two halves differ in the width of the count: a long text is led by four bytes and a short
// one by a single byte, hence the returned positions 4 and 1. In both, a count of zero moves the
// position past the count and leaves the held text alone.
TEST(LegacyFieldsTest, ACountOfZeroKeepsTheFormerText)
{
    net::NetPCConfigChange longText("x");
    EXPECT_EQ(longText.read(fromHex("00000000"), 0), 4);
    EXPECT_EQ(longText.field1, "x");

    net::NetResponse1013 shortText {"x"};
    EXPECT_EQ(shortText.read(fromHex("00"), 0), 1);
    EXPECT_EQ(shortText.field1, "x");
}

TEST(LegacyFieldsTest, ByteBlockCounts)
{
    // u32, two empty s32, three u32: 24 bytes before the block.
    const std::string fixed = "00000001 00000000 00000000 00000002 00000003 00000004";
    // A case appends its block to the same fixed fields; next is the position read must return and
    // result the block the message must hold afterwards.
    struct Case
    {
        const char *name;
        const char *block;
        int next;
        Bytes result;
    };
    // The first count, 0x10, claims 16 bytes where 2 follow. The block is emptied, yet the
    // returned position is 24 + 4 + 16 = 44, beyond the 30 bytes that exist. FFFFFFFB is -5 as a
    // signed number and moves the position no further than the count itself.
    const Case cases[] = {
        {"count beyond the payload empties the block", "00000010 AABB", 24 + 4 + 16, {}},
        {"count 0 keeps the block", "00000000 AABB", 24 + 4, {1, 2}},
        {"negative count keeps the block", "FFFFFFFB AABB", 24 + 4, {1, 2}},
        {"count within the payload", "00000002 AABB", 24 + 4 + 2, {0xAA, 0xBB}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        net::NetQueryDataResponse message;
        // A non-empty starting block is what tells a kept block from an emptied one.
        message.field7 = {1, 2};
        EXPECT_EQ(message.read(fromHex(fixed + c.block), 0), c.next);
        EXPECT_EQ(message.field7, c.result);
        // The first number after the two texts is 2 in the fixed bytes, so the fields ahead of the
        // block are stored whatever its count claims.
        EXPECT_EQ(message.field4, 2);
    }
}

TEST(LegacyFieldsTest, ShortStringsAreCutToWhatTheirCountCanSay)
{
    // A one-byte count reaches 255 at most, so 300 characters are written as the count FF and the
    // first 255 of them: 1 + 255 = 256 bytes.
    const net::NetResponse1013 message {std::string(300, 'x')};
    Bytes out;
    EXPECT_EQ(message.write(out, 0), 256);
    EXPECT_EQ(out[0], 0xFF);

    net::NetResponse1013 back;
    EXPECT_EQ(back.read(out, 0), 256);
    EXPECT_EQ(back.field1, std::string(255, 'x'));
}

net::NetRequest0010::Element element0010(const std::string &text, int number)
{
    net::NetRequest0010::Element element;
    element.field1 = text;
    element.field2 = number;
    return element;
}

TEST(LegacyFieldsTest, Request0010WritesItsElementCountAndAppendsOnRead)
{
    net::NetRequest0010 three({element0010("a", 1), element0010("b", 2), element0010("c", 3)});
    // A wrong count on purpose: write must send the list's size, 3, and store it back into the
    // field, as the two checks below show.
    three.count = 99;
    Bytes payload;
    three.write(payload, 0);
    EXPECT_EQ(toHex(Bytes(payload.begin(), payload.begin() + 4)), "00000003");
    EXPECT_EQ(three.count, 3);

    // Reading three elements into a message that holds two gives five, the old ones first: "a"
    // lands at index 2 and the element numbered 3 at index 4. count holds the 3 that were read,
    // not the list's size of 5, so after such a read the two differ.
    net::NetRequest0010 two({element0010("x", 8), element0010("y", 9)});
    EXPECT_EQ(two.read(payload, 0), static_cast<int>(payload.size()));
    ASSERT_EQ(two.elements.size(), 5u);
    EXPECT_EQ(two.count, 3);
    EXPECT_EQ(two.elements[1].field1, "y");
    EXPECT_EQ(two.elements[2].field1, "a");
    EXPECT_EQ(two.elements[4].field2, 3);
}

TEST(LegacyFieldsTest, Response1A00ReadEndsWithExactlyTheElementsRead)
{
    // Starts with more elements than the payload carries, so the read has to drop two as well as
    // overwrite two.
    net::NetResponse1A00 held({{"l1", "s1", 1}, {"l2", "s2", 2}, {"l3", "s3", 3}, {"l4", "s4", 4}}, 9, 9);
    // n = 2: {"A", "", 7} and {"B", "t", 8}, then u8 5 and u16 6.
    const Bytes payload = fromHex("00000002 00000001 41 00 0007 00000001 42 01 74 0008 05 0006");
    EXPECT_EQ(held.read(payload, 0), static_cast<int>(payload.size()));
    ASSERT_EQ(held.elements.size(), 2u);
    EXPECT_EQ(held.count, 2);
    EXPECT_EQ(held.elements[0].field1, "A");
    // The list is resized, not rebuilt: a short string of count 0 leaves what
    // the element held before.
    EXPECT_EQ(held.elements[0].field2, "s1");
    EXPECT_EQ(held.elements[1].field2, "t");
    EXPECT_EQ(held.elements[1].field3, 8);
    EXPECT_EQ(held.field1, 5);
    EXPECT_EQ(held.field2, 6);
}

// A count field that disagrees with the elements would otherwise describe
// bytes that are not there (or index past the list).
TEST(LegacyFieldsTest, WrittenCountsFollowTheElements)
{
    // The count says 5 for a list of one. What is written is count 1, the four-byte and one-byte
    // counts of the two empty texts, 0102, then the trailing 03 and 0004.
    net::NetResponse1A00 one({{"", "", 0x0102}}, 3, 4);
    one.count = 5;
    EXPECT_EQ(written(one), toHex(fromHex("00000001 00000000 00 0102 03 0004")));

    // The two counts are wrong in opposite directions: 2 for an empty list and 0 for a list of one
    // pair. The bytes show 0 and 1, with the pair as 0007 0008.
    net::NetResponse1A01 lists(1, 2, {}, {{7, 8}}, 3);
    lists.count1 = 2;
    lists.count2 = 0;
    EXPECT_EQ(written(lists), toHex(fromHex("00000001 00000002 00000000 00000001 00070008 00000003")));

    net::NetResponse1010 none("", 0, 0, 0, {});
    none.count = 40;
    EXPECT_EQ(written(none), toHex(fromHex("00 00000000 00000000 00000000 0000")));
}

// Type-erased, so that messages of different classes can share one table and one loop.
struct LyingCount
{
    const char *name;
    // Reads the payload into a default message, hands the returned position out through next and
    // gives back the bytes that message writes afterwards.
    std::function<std::string(const Bytes &payload, int &next)> readFresh;
    // What a default message writes; a refused read must leave the message writing exactly this.
    std::string untouched;
    const char *payload;
};

template<class Message> LyingCount lying(const char *name, const char *payload)
{
    return {name,
            [](const Bytes &in, int &next) {
                Message message;
                next = message.read(in, 0);
                return written(message);
            },
            written(Message()), payload};
}

// Each count below asks for more elements than the remaining bytes can hold;
// none of them may size a list.
TEST(LegacyFieldsTest, ListCountsBeyondThePayloadAreRefused)
{
    // In "one element short" the count is 2, but after it come 1 + 4 + 2 + 4 + 1 + 4 = 16 bytes,
    // one element with an empty text. The large counts would wrap if multiplied by an element size
    // in 32 bits: 0x7FFFFFFF pairs of 4 bytes come to -4.
    const LyingCount cases[] = {
        lying<net::NetRequest0010>("0010 huge count", "7FFFFFFF 00 00000001 0002 00000003 04 00000005"),
        lying<net::NetRequest0010>("0010 negative count", "FFFFFFFF 00 00000001 0002 00000003 04 00000005"),
        lying<net::NetRequest0010>("0010 one element short",
                                   "00000002 00 00000001 0002 00000003 04 00000005"),
        lying<net::NetResponse1010>("1010 count",
                                    "00 3F800000 00000001 00000002 FFFF 00000001 00000002 3FF0000000000000"),
        lying<net::NetResponse1A00>("1A00 count", "7FFFFFFF 00000000 00 0000 01 0002"),
        lying<net::NetResponse1A00>("1A00 negative count", "80000000 00000000 00 0000 01 0002"),
        lying<net::NetResponse1A01>("1A01 first count",
                                    "00000001 00000002 40000000 0001 00 00000000 00000003"),
        lying<net::NetResponse1A01>("1A01 second count",
                                    "00000001 00000002 00000000 7FFFFFFF 00010002 00000003"),
    };
    for (const LyingCount &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes payload = fromHex(c.payload);
        int next = 0;
        // This call must come before the check of next, which it fills in. Equal bytes mean that
        // neither a list nor a field ahead of the bad count was stored.
        EXPECT_EQ(c.readFresh(payload, next), c.untouched);
        EXPECT_EQ(next, kBadPosition);
    }
}

TEST(LegacyFieldsTest, NamedMessagesFrameThroughTheGenericCodec)
{
    // 258 is 0x0102, the last four bytes of the frame. The length of 12 leaves out its own four
    // bytes: 1 + 4 + 1 + 2 + 4.
    const net::PackagePtr frame = net::protocal::ProtocalHelper::encodeLegacy(net::NetKeepAliveResponse(258));
    ASSERT_TRUE(frame);
    // Length 12, service 0, checksum 0, flags 0, type 0x1006, then the payload.
    EXPECT_EQ(toHex(frame->buffer()), toHex(fromHex("0000000C 00 00000000 00 1006 00000102")));
}

TEST(LegacyFieldsTest, KeepAliveStampsTheCurrentTime)
{
    // The clock is read on both sides of the stamp, so the check holds even when the second
    // changes in between.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    const net::NetKeepAlive stamped {net::NetKeepAlive::CurrentTime()};
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(stamped.time, before);
    EXPECT_LE(stamped.time, after);
}

} // namespace
