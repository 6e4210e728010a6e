/*
 * Checks the updater's wire format against fixed bytes made by another implementation, and then
 * against damaged input. Requests are encoded and compared with whole frames; server frames go the
 * other way, through bodyOf() to drop the length word, openFrame() to get the type and the
 * inflated message, and a decoder for that message. The refusal tests fill the outputs with marker
 * values first, to show that a failed call leaves them alone.
 */
#include "update/UpdateProtocol.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "kxlib/ZlibHelpers.h"

namespace {

using namespace client2::update;

// Made with Python's struct and zlib (zlib.compress at its default level
// behind b"ZiPeDiT"); see tests/peers/update/UpdatePeerTest.cpp for the
// expressions. The digests are hashlib.sha1(b"hello") and
// hashlib.sha1(b"x" * 1000).
const char *kVersionFrame = "0000001E00000000000011055A695065446954789C636060603634320600013D009A";
const char *kAskFrame
    = "0000004900000000000011035A695065446954789C63606060646060E0D62F4A4D4CC94DD52BA9280172450EBF5F"
      "36E197FD5D3D55B556BBB7E9AC16AF84CA2C1818985F0055EB000065540ED9";
const char *kListFrame
    = "0000007100000000000011015A695065446954789C63606060626060E0D24FCACCD34FD44BC9C901F244567D3926"
      "7BE7E88B45B7F6DDE3B7F6D0B9B96EA5B32F509C950102B8F58B5213537253F54A2A4A40CA0FBF5F36E197FD5D3D"
      "55B556BBB7E9AC16AF84CA2C1818985F4095B303000BEB1DD9";
// What kListFrame holds once it is inflated. Having it apart lets a failure be traced to the
// opening or to the decoding, and lets a later test send it uncompressed.
const char *kListMessage
    = "000000020000000A2F62696E2F612E646C6C00000014AAF4C61DDCC5E8A2DABEDE0F3B482CD9AEA9434D00000005"
      "000000000000000B2F726561646D652E74787400000014C3EFA690FA3FDD2E2526853EED670538EA1276380000"
      "03E80000000000000007";
const char *kPieceFrame
    = "0000003400000000000011045A695065446954789C636060E0D24FCACCD34FD44BC9C961606060CD48CDC9C90732"
      "18192080110079A10588";
// Kept as hex text for reading; raw() turns it into the 20 bytes that a FileInfo carries.
const char *kHelloDigest = "AAF4C61DDCC5E8A2DABEDE0F3B482CD9AEA9434D";
const char *kXDigest = "C3EFA690FA3FDD2E2526853EED670538EA127638";

Bytes bytesOf(const QByteArray &bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// QByteArray::fromHex() skips characters that are not hex digits, so a typing error in a constant
// gives shorter bytes and no error.
Bytes hex(const char *text)
{
    return bytesOf(QByteArray::fromHex(text));
}

// A digest may contain zero bytes; toStdString() goes by the array's size and keeps them.
std::string raw(const char *hexText)
{
    return QByteArray::fromHex(hexText).toStdString();
}

// The result gets its full size first, so both copies write into existing elements and the second
// starts right behind head.
Bytes joined(const Bytes &head, const Bytes &tail)
{
    Bytes out(head.size() + tail.size());
    std::copy(head.begin(), head.end(), out.begin());
    std::copy(tail.begin(), tail.end(), out.begin() + std::ptrdiff_t(head.size()));
    return out;
}

// The body the connection hands over: the frame without its length word.
Bytes bodyOf(const Bytes &frame)
{
    // Needs a frame of at least the four bytes it drops.
    return Bytes(frame.begin() + 4, frame.end());
}

TEST(UpdateProtocolTest, ClientFramesEqualTheGoldenBytes)
{
    // A string is a four-byte count, high byte first, followed by its characters: 3, then 31 32
    // 33.
    EXPECT_EQ(encodeString("123"), hex("00000003313233"));
    // The compressed bytes are compared as well, so another compression level would fail here even
    // if the frame still inflated to the same message.
    EXPECT_EQ(buildFrame(kVersionRequest, encodeString("123")), hex(kVersionFrame));

    FileInfo asked;
    asked.path = "/readme.txt";
    asked.digest = raw(kXDigest);
    asked.size = 1000;
    // Unlike the version request, this one tells how much of the file is already held, so that the
    // server can go on from byte 300.
    asked.held = 300;
    EXPECT_EQ(buildFrame(kDifferRequest, encodeFileInfoList({asked})), hex(kAskFrame));
}

TEST(UpdateProtocolTest, GoldenServerFramesDecode)
{
    std::uint16_t type = 0;
    Bytes message;
    ASSERT_EQ(openFrame(bodyOf(hex(kListFrame)), type, message), FrameStatus::Ok);
    EXPECT_EQ(type, kFileList);
    EXPECT_EQ(message, hex(kListMessage));
    std::vector<FileInfo> list;
    std::int32_t value = 0;
    ASSERT_TRUE(decodeFileList(message, list, value));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, "/bin/a.dll");
    EXPECT_EQ(list[0].digest, raw(kHelloDigest));
    EXPECT_EQ(list[0].size, 5);
    EXPECT_EQ(list[1].path, "/readme.txt");
    EXPECT_EQ(list[1].digest, raw(kXDigest));
    EXPECT_EQ(list[1].size, 1000);
    // The number behind the last entry belongs to the message and not to the list, so it comes
    // back by itself.
    EXPECT_EQ(value, 7);
    // The version file holds the same list encoding, without the trailing value.
    EXPECT_EQ(encodeFileInfoList(list), Bytes(message.begin(), message.end() - 4));

    // The same type and message are used again, so this also shows that opening a frame replaces
    // what they held.
    ASSERT_EQ(openFrame(bodyOf(hex(kPieceFrame)), type, message), FrameStatus::Ok);
    EXPECT_EQ(type, kFilePiece);
    FileContent piece;
    ASSERT_TRUE(decodeFileContent(message, piece));
    EXPECT_EQ(piece.path, "/bin/a.dll");
    EXPECT_EQ(piece.data, "hello");
    EXPECT_EQ(piece.firstCounter, 1u);
    EXPECT_EQ(piece.secondCounter, 0);
    EXPECT_EQ(piece.lastPiece, 1u);
    // Encoding the piece again must give the same bytes, which shows that decoding lost no field.
    EXPECT_EQ(encodeFileContent(piece), message);
}

TEST(UpdateProtocolTest, PayloadWithoutMarkerIsTakenAsItIs)
{
    const Bytes message = hex(kListMessage);
    // Eight header bytes remain once the length word is gone, and the last two are the type: 0x11
    // and 0x01 give kFileList.
    const Bytes body = joined({0, 0, 0, 0, 0, 0, 0x11, 0x01}, message);
    std::uint16_t type = 0;
    Bytes read;
    ASSERT_EQ(openFrame(body, type, read), FrameStatus::Ok);
    EXPECT_EQ(type, kFileList);
    EXPECT_EQ(read, message);
}

TEST(UpdateProtocolTest, FramesThatCannotBeOpenedAreRefused)
{
    // Values that no frame here would give. They are checked once at the end, after all three
    // refusals, so a change by any of them shows.
    std::uint16_t type = 0x7777;
    Bytes message = {1, 2, 3};
    const Bytes header = {0, 0, 0, 0, 0, 0, 0x11, 0x04};

    // Shorter than a header.
    EXPECT_EQ(openFrame(Bytes(header.begin(), header.begin() + 7), type, message), FrameStatus::Short);

    // The marker in front of something that is no zlib stream.
    const std::string junk = "ZiPeDiTnot a stream at all";
    const Bytes broken = joined(header, Bytes(junk.begin(), junk.end()));
    EXPECT_EQ(openFrame(broken, type, message), FrameStatus::BadCompression);

    // A small frame that would inflate beyond the cap.
    Bytes bomb;
    // One byte beyond the cap is enough, and zeros compress so well that the frame stays small.
    ASSERT_TRUE(utils::compressWithMarker(Bytes(utils::kMaxUncompressedSize + 1, 0), bomb));
    // Makes sure that the refusal cannot come from the size of the frame, but has to come from
    // what it inflates to.
    ASSERT_LT(bomb.size(), 200000u);
    EXPECT_EQ(openFrame(joined(header, bomb), type, message), FrameStatus::BadCompression);

    EXPECT_EQ(type, 0x7777);
    EXPECT_EQ(message, Bytes({1, 2, 3}));
}

TEST(UpdateProtocolTest, FileListDecodingRules)
{
    // One entry up to its size, without the held count, so that a case can add that count, leave
    // it out or put something else there.
    const std::string entry = "0000000A2F62696E2F612E646C6C" // path
                              "00000002ABCD" // digest
                              "00000005"; // size
    struct Case
    {
        const char *what;
        std::string hexMessage;
        bool ok;
        std::size_t entries;
        std::int32_t lastHeld;
        std::int32_t value;
    };
    // Only the end of a message may be short: the last held count and the trailing value then read
    // as 0. Between entries the held count is required. With two bare entries, the second one's
    // path count 0000000A is taken as the first one's held count, and its path bytes 2F62696E then
    // ask for a path far longer than the message.
    const Case cases[] = {
        {"whole", "00000001" + entry + "0000002A" + "00000007", true, 1, 42, 7},
        {"trailing value missing", "00000001" + entry + "0000002A", true, 1, 42, 0},
        {"last entry ends after its size", "00000001" + entry, true, 1, 0, 0},
        {"empty list", "00000000", true, 0, 0, 0},
        {"no count", "0000", false, 0, 0, 0},
        {"count the bytes cannot hold", "FFFFFFFF" + entry, false, 0, 0, 0},
        {"second entry missing", "00000002" + entry + "00000000", false, 0, 0, 0},
        {"held cut off before another entry", "00000002" + entry + entry, false, 0, 0, 0},
        {"size missing", "00000001" + std::string("0000000A2F62696E2F612E646C6C00000002ABCD"), false, 0, 0,
         0},
        {"path longer than the message",
         "00000001" + std::string("7FFFFFFF2F62696E") + "000000000000000000000000", false, 0, 0, 0},
        {"digest count past the end", "00000001" + std::string("00000000FFFFFFF0") + "0000000000000000",
         false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Three entries and -1 are there beforehand, so a refusal can be seen to keep them and a
        // success to replace the list: one decoded entry gives size 1, not 4.
        std::vector<FileInfo> list(3);
        std::int32_t value = -1;
        const bool ok = decodeFileList(hex(c.hexMessage.c_str()), list, value);
        EXPECT_EQ(ok, c.ok);
        if (!ok) {
            // A refused message changes nothing.
            EXPECT_EQ(list.size(), 3u);
            EXPECT_EQ(value, -1);
            continue;
        }
        ASSERT_EQ(list.size(), c.entries);
        EXPECT_EQ(value, c.value);
        // The empty list is a valid message, but has no last entry to look at.
        if (!list.empty()) {
            EXPECT_EQ(list.back().path, "/bin/a.dll");
            EXPECT_EQ(list.back().digest, raw("ABCD"));
            EXPECT_EQ(list.back().size, 5);
            EXPECT_EQ(list.back().held, c.lastHeld);
        }
    }
}

TEST(UpdateProtocolTest, FilePieceNeedsAllItsFields)
{
    // The path /a, the data ABC and both counters; the cases add the last field, whole, cut or not
    // at all.
    const std::string head = "000000022F61"
                             "00000003414243"
                             "00000001"
                             "00000000";
    struct Case
    {
        const char *what;
        std::string hexMessage;
        bool ok;
    };
    // A field cut in its middle is refused like a missing one. The long data count FFFF asks for
    // 65535 bytes where 3 are left.
    const Case cases[] = {
        {"whole", head + "00000001", true},
        {"last piece flag missing", head, false},
        {"flag cut short", head + "0000", false},
        {"data longer than the message",
         "000000022F61"
         "0000FFFF414243",
         false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FileContent piece;
        // Set beforehand, so that a decoder which stored the path before it met the missing field
        // would be caught.
        piece.path = "unchanged";
        EXPECT_EQ(decodeFileContent(hex(c.hexMessage.c_str()), piece), c.ok);
        if (c.ok) {
            EXPECT_EQ(piece.path, "/a");
            EXPECT_EQ(piece.data, "ABC");
            EXPECT_EQ(piece.lastPiece, 1u);
        } else {
            EXPECT_EQ(piece.path, "unchanged");
        }
    }
}

} // namespace
