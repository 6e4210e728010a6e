/*
 * Checks the blog request builders and the answer decoder against fixed bytes and against
 * BlogPeer, without a socket. A request is a 4-byte big-endian length, an 8-byte header (service,
 * 4-byte request id, flags, 2-byte type) and a payload. The builders return all of it, while
 * decodeBlogAnswer is handed a body without the length field, so offsets differ by four between
 * the two: the flags are byte 9 of a request and byte 5 of an answer body.
 */
#include "net/BlogFrames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>

#include "peers/BlogPeer.h"
#include "support/HexBytes.h"

using namespace client2::net;

namespace {

std::vector<unsigned char> bytesOf(const QByteArray &array)
{
    return std::vector<unsigned char>(array.begin(), array.end());
}

// Whole frames produced once with Python's struct from the documented
// layouts, XOR included.
TEST(BlogFramesTest, RequestsAreTheDocumentedBytes)
{
    struct Case
    {
        const char *name;
        bool picture;
        std::string text;
        QByteArray first;
        QByteArray second;
        int id;
        const char *hex;
    };
    // With its key 0x17 taken off, the first payload reads eight zero bytes, 0x0000000F, 0x0003,
    // abc and six zero bytes. The key is the payload size, 20 + 3 = 23. The 15 counts from its own
    // field to the end, 23 - 8. The outer 0x1F is the 8 header bytes plus those 23. The picture
    // cases have flags 0x00, so their payload bytes stand unmasked.
    const Case cases[] = {
        {"three-letter text, key 0x17",
         false,
         "abc",
         {},
         {},
         0x01020304,
         "0000001F01010203040800011717171717171717171717181714767574171717171717"},
        {"text and both attachments", false, "hi", QByteArray("\x01\x02", 2), "xyz", 7,
         "0000002301000000070800011B1B1B1B1B1B1B1B1B1B1B081B1973721B191A191B1B1B18636261"},
        {"picture with an empty name",
         true,
         "",
         {},
         {},
         9,
         "0000001601000000090000020000000000000000000000060000"},
        {"picture name",
         true,
         "a.png",
         {},
         {},
         0x7FFFFFFF,
         "0000001B017FFFFFFF00000200000000000000000000000B0005612E706E67"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> frame;
        // The picture builder takes no attachments, which is why those columns stay empty in the
        // picture cases.
        const BlogRequestError error = c.picture ? buildPictureRequest(c.text, c.id, frame)
                                                 : buildBlogRequest(c.text, c.first, c.second, c.id, frame);
        ASSERT_EQ(error, BlogRequestError::None);
        EXPECT_EQ(kxtest::toHex(frame), c.hex);
    }
}

TEST(BlogFramesTest, APayloadOfTwoHundredFiftySixBytesGoesOutUnchanged)
{
    // 20 + 236 text bytes: the key is 256 mod 256 = 0, though the flags say XOR.
    std::vector<unsigned char> frame;
    ASSERT_EQ(buildBlogRequest(std::string(236, 'q'), {}, {}, 5, frame), BlogRequestError::None);
    ASSERT_EQ(frame.size(), 4u + 8u + 256u);
    EXPECT_EQ(frame[9], 0x08);
    const QByteArray payload(reinterpret_cast<const char *>(frame.data()) + 12, 256);
    // 0xF8 is 248, the 256 payload bytes less the eight zero bytes before that field, and 0x00EC
    // is the text length 236. XOR with a key of zero leaves them readable as they are.
    EXPECT_EQ(payload.left(16).toHex(), QByteArray("0000000000000000000000f800ec7171"));
    // The last q of the text, then the six bytes that end a payload without attachments.
    EXPECT_EQ(payload.right(7).toHex(), QByteArray("71000000000000"));
}

TEST(BlogFramesTest, PartsTooLongForTheirLengthFieldAreRefused)
{
    const std::string longest(kMaxBlogFieldLength, 't');
    const std::string tooLong(kMaxBlogFieldLength + 1, 't');
    const QByteArray longestBytes(int(kMaxBlogFieldLength), 'a');
    const QByteArray tooLongBytes(int(kMaxBlogFieldLength) + 1, 'a');
    struct Case
    {
        const char *name;
        bool picture;
        const std::string *text;
        const QByteArray *first;
        BlogRequestError expected;
    };
    const QByteArray none;
    const Case cases[] = {
        {"text of 32767 bytes", false, &longest, &longestBytes, BlogRequestError::None},
        {"text of 32768 bytes", false, &tooLong, &none, BlogRequestError::TextTooLong},
        {"attachment of 32768 bytes", false, &longest, &tooLongBytes, BlogRequestError::AttachmentTooLong},
        {"name of 32767 bytes", true, &longest, &none, BlogRequestError::None},
        {"name of 32768 bytes", true, &tooLong, &none, BlogRequestError::NameTooLong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with content so that a refusal has something to clear; a builder that merely
        // returned early would leave the three bytes behind.
        std::vector<unsigned char> frame {1, 2, 3};
        const BlogRequestError error = c.picture ? buildPictureRequest(*c.text, 1, frame)
                                                 : buildBlogRequest(*c.text, *c.first, none, 1, frame);
        EXPECT_EQ(error, c.expected);
        if (error != BlogRequestError::None) {
            EXPECT_TRUE(frame.empty());
            continue;
        }
        // The peer's own reader finds the lengths it was given.
        kxpeer::PeerFrame peerFrame;
        // The reader takes a PeerFrame, so the raw frame is taken apart by hand here: flags at 9,
        // the big-endian type at 10 and 11, payload from 12.
        const QByteArray raw(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
        peerFrame.checksum = 1;
        peerFrame.flags = quint8(raw[9]);
        peerFrame.type = quint16((quint8(raw[10]) << 8) | quint8(raw[11]));
        peerFrame.payload = raw.mid(12);
        const kxpeer::BlogPeer::Request request = kxpeer::BlogPeer::readRequest(peerFrame);
        EXPECT_TRUE(request.readable);
        EXPECT_EQ(request.text.size(), int(c.text->size()));
        EXPECT_EQ(request.first.size(), c.first->size());
    }
}

TEST(BlogFramesTest, AnswersAreUnmaskedThenInflated)
{
    // Header of request 42, type 1, flags 0x09, then zlib of <blog id="1"/>
    // XORed with its size: produced once with Python's zlib.
    const QByteArray golden
        = QByteArray::fromHex("010000002A0900016E8AA55FDCDF5941DE5AA7432442C4A11516373B15FB");
    // The golden payload is 22 bytes, so its key is 0x16: the first byte 0x6E becomes 0x78, the
    // usual start of a zlib stream.
    const QByteArray body = "<blog id=\"1\"/>";
    struct Case
    {
        const char *name;
        QByteArray frameBody;
        bool decodes;
    };
    // Cutting four bytes drops the length field, which moves the flags to index 5; the cases below
    // overwrite that byte to claim compression the payload does not have.
    const auto peerBody = [](const QByteArray &payload, bool compress, bool masked, quint16 type = 1) {
        return kxpeer::BlogPeer::answerFrame(42, type, {payload, compress, masked}).mid(4);
    };
    QByteArray brokenStream = peerBody(body, true, false);
    // The last four bytes of a zlib stream are its Adler-32 checksum, so this damages the checksum
    // and not the deflated data: a decoder has to read the stream to its very end to notice.
    brokenStream[brokenStream.size() - 3] = char(brokenStream[brokenStream.size() - 3] ^ 0x55);
    QByteArray maskedOnly = peerBody(body, false, true);
    const Case cases[] = {
        {"golden, masked and compressed", golden, true},
        {"masked and compressed", peerBody(body, true, true), true},
        {"compressed only", peerBody(body, true, false), true},
        {"masked only", maskedOnly, true},
        {"plain", peerBody(body, false, false), true},
        {"not a zlib stream", peerBody("plain text", false, false).replace(5, 1, "\x01"), false},
        {"broken zlib stream", brokenStream, false},
        {"compressed flag on an empty payload", peerBody("", false, false).replace(5, 1, "\x01"), false},
        {"shorter than a header", golden.left(7), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = bytesOf(c.frameBody);
        ::net::NetPackage package;
        ASSERT_EQ(decodeBlogAnswer(bytes.data(), bytes.size(), package), c.decodes);
        if (!c.decodes)
            continue;
        EXPECT_EQ(package.header.service, 1);
        EXPECT_EQ(package.header.checksum, 42u);
        EXPECT_EQ(package.header.type, 1);
        // The header keeps the flags as they were received, even though the payload is already
        // unmasked and inflated.
        EXPECT_EQ(package.header.flagsByte(), quint8(c.frameBody[5]));
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char *>(package.payload.data()), int(package.payload.size())),
            body);
    }
}

TEST(BlogFramesTest, InflationStopsAtTheCap)
{
    const QByteArray big(100000, 'z');
    const std::vector<unsigned char> bytes
        = bytesOf(kxpeer::BlogPeer::answerFrame(1, 1, {big, true, true}).mid(4));
    ::net::NetPackage package;
    // The cap is inclusive and applies to the inflated size: 100000 bytes fail against 99999 and
    // pass against 100000.
    EXPECT_FALSE(decodeBlogAnswer(bytes.data(), bytes.size(), package, 99999));
    ASSERT_TRUE(decodeBlogAnswer(bytes.data(), bytes.size(), package, 100000));
    EXPECT_EQ(package.payload.size(), 100000u);
}

} // namespace
