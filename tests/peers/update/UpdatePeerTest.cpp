#include "peers/update/UpdatePeer.h"

#include <gtest/gtest.h>

namespace {

using kxpeer::UpdatePeer;

// Made once with Python, independently of this code:
//   s = lambda b: struct.pack(">i", len(b)) + b
//   fi = lambda p, d, n, h: s(p) + s(d) + struct.pack(">ii", n, h)
//   frame = lambda t, m: struct.pack(">I", 8 + 7 + len(z)) + b"\0" + bytes(4) + b"\0"
//                        + struct.pack(">H", t) + b"ZiPeDiT" + z    with z = zlib.compress(m)
// for the list of "/bin/a.dll" (b"hello") and "/readme.txt" (b"x" * 1000) with
// the trailing value 7, the piece ("/bin/a.dll", b"hello", 1, 0, 1), the
// client's version "123" and its request for "/readme.txt" held 300.
const char *kListMessage
    = "000000020000000A2F62696E2F612E646C6C00000014AAF4C61DDCC5E8A2DABEDE0F3B482CD9AEA9434D00000005"
      "000000000000000B2F726561646D652E74787400000014C3EFA690FA3FDD2E2526853EED670538EA1276380000"
      "03E80000000000000007";
const char *kListFrame
    = "0000007100000000000011015A695065446954789C63606060626060E0D24FCACCD34FD44BC9C901F244567D3926"
      "7BE7E88B45B7F6DDE3B7F6D0B9B96EA5B32F509C950102B8F58B5213537253F54A2A4A40CA0FBF5F36E197FD5D3D"
      "55B556BBB7E9AC16AF84CA2C1818985F4095B303000BEB1DD9";
const char *kPieceFrame
    = "0000003400000000000011045A695065446954789C636060E0D24FCACCD34FD44BC9C961606060CD48CDC9C90732"
      "18192080110079A10588";
const char *kVersionFrame = "0000001E00000000000011055A695065446954789C636060603634320600013D009A";
const char *kAskFrame
    = "0000004900000000000011035A695065446954789C63606060646060E0D62F4A4D4CC94DD52BA9280172450EBF5F"
      "36E197FD5D3D55B556BBB7E9AC16AF84CA2C1818985F0055EB000065540ED9";

std::vector<UpdatePeer::Entry> goldenEntries()
{
    return {UpdatePeer::entryOf("/bin/a.dll", "hello"),
            UpdatePeer::entryOf("/readme.txt", QByteArray(1000, 'x'))};
}

TEST(UpdatePeerTest, ServerFramesEqualTheGoldenBytes)
{
    EXPECT_EQ(UpdatePeer::fileListMessage(goldenEntries(), 7).toHex().toUpper(), QByteArray(kListMessage));
    EXPECT_EQ(
        UpdatePeer::updateFrame(0x1101, UpdatePeer::fileListMessage(goldenEntries(), 7)).toHex().toUpper(),
        QByteArray(kListFrame));
    EXPECT_EQ(UpdatePeer::updateFrame(0x1104, UpdatePeer::pieceMessage("/bin/a.dll", "hello", 1, 0, 1))
                  .toHex()
                  .toUpper(),
              QByteArray(kPieceFrame));
}

TEST(UpdatePeerTest, ClientFramesReadAsTheGoldenExamplesSay)
{
    const QByteArray version = QByteArray::fromHex(kVersionFrame);
    QByteArray message;
    ASSERT_TRUE(UpdatePeer::openPayload(version.mid(12), message));
    EXPECT_EQ(message, QByteArray::fromHex("00000003313233"));

    const QByteArray ask = QByteArray::fromHex(kAskFrame);
    ASSERT_TRUE(UpdatePeer::openPayload(ask.mid(12), message));
    std::vector<UpdatePeer::Asked> asked;
    ASSERT_TRUE(UpdatePeer::readAskedList(message, asked));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, QByteArray("/readme.txt"));
    EXPECT_EQ(asked[0].digest, goldenEntries()[1].digest);
    EXPECT_EQ(asked[0].size, 1000);
    EXPECT_EQ(asked[0].held, 300);

    // A count the bytes cannot hold, and a broken stream, are refused.
    EXPECT_FALSE(UpdatePeer::readAskedList(QByteArray::fromHex("00000002") + message.mid(4), asked));
    EXPECT_FALSE(UpdatePeer::openPayload(QByteArray("ZiPeDiT") + QByteArray(8, 'x'), message));
}

} // namespace
