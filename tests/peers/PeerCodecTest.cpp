#include "peers/PeerCodec.h"

#include <gtest/gtest.h>

#include "peers/QuotePeer.h"

namespace {

using namespace kxpeer;

// Produced once, outside this code: the key by MD5 in Python following
// EVP_BytesToKey (count 2, no salt), the ciphertexts by the openssl command
// line with that key and IV, the zlib stream by Python's zlib.compress, the
// checksum of the plain keep-alive answer by Python's binascii.crc_hqx.
const char *kKeyAndIv = "20AEE026CD4C523B43E1FBF26A2D8852D8581E7708A787CD7B2D8C240D2C9383"
                        "225611715732A3D5A2742E7AE9CBA7B0";
const char *kLoginResponse7 = "00000028000000CB3E0810017B29D8521B437F2ED63B573CD502152D566F378ED7810840C985"
                              "8905A46228B9";
const char *kKeepAliveAnswer = "0000000C00000089C300100601020304";
const char *kHistory42 = "0000003800000059D9094001C049E11B67AB8A2EF505942F8B03DAFB1A72106987B448770D6368"
                         "2A3059FD05F2F5A89E2C5E4DBE4CB78F6416ECD82C";

QByteArray historyBlock()
{
    QByteArray block;
    for (int i = 0; i < 300; ++i)
        block.append(char(i % 7));
    return block;
}

TEST(PeerCodecTest, ChecksumMatchesTheStandardCheckValues)
{
    EXPECT_EQ(crc16("123456789"), 0x29B1);
    EXPECT_EQ(crc16(QByteArray()), 0xFFFF);
}

TEST(PeerCodecTest, KeyAndIvComeFromThePassPhrase)
{
    EXPECT_EQ(aesKeyAndIv().toHex().toUpper(), QByteArray(kKeyAndIv));
}

TEST(PeerCodecTest, QuoteFramesEqualTheGoldenBytes)
{
    EXPECT_EQ(quoteFrame(0x1001, QuotePeer::loginResponse(7)).toHex().toUpper(), QByteArray(kLoginResponse7));
    QuoteFrameOptions zipped;
    zipped.compress = true;
    EXPECT_EQ(quoteFrame(0x4001, QuotePeer::historyPayload(42, historyBlock()), zipped).toHex().toUpper(),
              QByteArray(kHistory42));
    EXPECT_EQ(QuotePeer::keepAliveAnswer(0x01020304).toHex().toUpper(), QByteArray(kKeepAliveAnswer));
}

TEST(PeerCodecTest, GoldenFramesDecodeToTheirPayloads)
{
    const QByteArray history = QByteArray::fromHex(kHistory42);
    QByteArray plain;
    ASSERT_TRUE(decodeQuotePayload(quint8(history[9]), history.mid(12), plain));
    EXPECT_EQ(plain, QuotePeer::historyPayload(42, historyBlock()));

    // A flipped cipher byte breaks the padding or the stream.
    QByteArray broken = history.mid(12);
    broken[broken.size() - 1] = char(broken[broken.size() - 1] ^ 0x5A);
    EXPECT_FALSE(decodeQuotePayload(quint8(history[9]), broken, plain));
}

} // namespace
