// The generic package codec. Golden frames were produced independently of
// this code: payloads with Python's struct, compression with Python's zlib
// (level -1, behind "ZiPeDiT"), the cipher with
//   openssl enc -aes-256-cbc -K 20AEE026...2D9383 -iv 225611715732A3D5A2742E7AE9CBA7B0
// (the key and IV of the default pass phrase), DES with
//   openssl enc -des-ecb -K 133457799BBCDFF1 -nopad -provider legacy
// over the complement-padded payload, and checksums with Python's
// binascii.crc_hqx(data, 0xFFFF).
#include "protocol/ProtocalHelper.h"

#include <functional>

#include <gtest/gtest.h>

#include "cipher/AESCrypt.h"
#include "kxlib/ZlibHelpers.h"
#include "protocol/BaseData.h"
#include "protocol/BytePrimitives.h"
#include "protocol/NetLoginResponseV2.h"
#include "protocol/NetLoginV2.h"
#include "protocol/NetLogoutV2.h"
#include "protocol/QuoterUnrequest.h"
#include "support/HexBytes.h"

namespace {

using namespace net::protocal;
using net::Package;
using net::PackageHeader;
using net::PackagePtr;
using Bytes = std::vector<unsigned char>;

const char kLoginPassword[] = "E5937D08C6B48E1212D1437483308CBA6F117DF9"; // SHA-1 of "secret"

// NetLoginV2("KOVEX01", kLoginPassword, 0x02000005), plain.
const char kLoginPlainFrame[]
    = "00000043"
      "00"
      "00000000"
      "00"
      "0001"
      "000000074B4F5645583031000000284535453946413142413331454344314145383446373543414141"
      "343734463341363633463035463402000005";
// The same payload enciphered (frame below 512 bytes: no compression), flags 0x08.
const char kLoginEncipheredFrame[]
    = "00000048"
      "00"
      "00009C0E"
      "08"
      "0001"
      "C3203C5487C7AEC972A929D98ACD8B5F51C4B7A0FD3360B82A0AC1378ABAA9E64532D8C9"
      "C3147A6B60B9F026F2E26F2102EBD956C3F3590C153603DD66BB7FB9";
// A history answer (0x4001) of 980 bytes: request 42 and a block of 120
// (date, value) pairs; compressed, then enciphered, flags 0x09.
const char kHistoryEncipheredFrame[] = "000000B8"
                                       "00"
                                       "00007524"
                                       "09"
                                       "4001"
                                       "8B051347BD64F921EF7D1E08CA744D1568012744820D5A0DCD3D09A4F0E1CF7E6D6F3"
                                       "D6ED3D147F0AEFB507422F0C4777BDD07B6F0"
                                       "E2D1AAE0C172E52EA72DC536C6DAE285A1844D87EF78A854DF81F3F939724E885DD70"
                                       "BC79EE9D7965260B324D47BF4047B59BD3A93"
                                       "F34A1CBDAA94CEE720444A777E2C31B637DF7EFB77EA92132BFB034DE25D4BEE8127D"
                                       "B6189FF2152B1BBF982A82595BEFB222689BB"
                                       "A426EF5A5C95B0A8971FB226D6EE7EE135";
// NetLoginResponseV2("welcome " x 80, "", 0, 7, 9): above 512 bytes, so compressed and enciphered.
const char kLoginResponseFrame[]
    = "00000038"
      "00"
      "00009971"
      "09"
      "1001"
      "5D593C894EBE9CCAC080180807978D7E9D1E8E47BEFAD574AEEB84C90E22224E188F1EA5A4A"
      "F74CDB3629E69764B99A4";
// NetLogoutV2("ABC") under DES: encryption bits 1, checksum 0.
const char kLogoutDesFrame[] = "00000010"
                               "00"
                               "00000000"
                               "04"
                               "0002"
                               "F8BBF4564BA69810";
const char kDesKey[] = "133457799BBCDFF1";

// Puts the bytes straight into the buffer, so the length field is whatever the hex says and is not
// worked out by a setter. That allows frames too short to hold a header. Spaces in the hex are
// skipped.
PackagePtr packageOf(const std::string &hex)
{
    PackagePtr package(new Package());
    package->buffer() = kxtest::fromHex(hex);
    return package;
}

// Builds an unenciphered frame with checksum 0, which the decoder takes as "no checksum" and does
// not compare. Tests that need a checksum must update it afterwards.
PackagePtr plainPackage(std::uint16_t type, const Bytes &payload)
{
    PackagePtr package(new Package());
    package->buildFrameBuffer(payload);
    package->setFrameHeader(PackageHeader(type, 0));
    return package;
}

// Builds the payload behind the history golden frame. Any change to the counts or values here
// breaks the comparison with that frame.
Bytes historyPayload()
{
    Bytes block;
    int pos = 0;
    // The dates repeat after ten steps and the values after seven, so the block compresses well.
    for (int i = 0; i < 120; ++i) {
        pos = net::writeInt32BE(block, pos, static_cast<std::uint32_t>(20250100 + i % 10));
        pos = net::writeInt32BE(block, pos, static_cast<std::uint32_t>(1000 + i % 7));
    }
    Bytes payload;
    pos = net::writeInt32BE(payload, 0, 42u);
    // The block goes in behind a four-byte count: 4 for the request, 4 for the count and 120 * 8 =
    // 960 bytes make 968, and with the 12 bytes in front of the payload 980 = 0x3D4.
    net::writeBytes(payload, pos, block);
    return payload;
}

PackageHeader headerOf(const PackagePtr &package)
{
    PackageHeader header;
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // header; a failed read is reported and the default header goes back.
    EXPECT_TRUE(package->readFrameHeader(header));
    return header;
}

TEST(ProtocalHelperTest, LoginRequestMatchesTheGoldenFrames)
{
    const NetLoginV2 login("KOVEX01", kLoginPassword, 0x02000005);
    const PackagePtr plain = login.toPackage();
    // The payload is 4 + 7 for the account, 4 + 40 for the password and 4 for the version, 59
    // bytes, so the length is 59 + 8 = 0x43.
    EXPECT_EQ(kxtest::toHex(plain->buffer()), kLoginPlainFrame);

    const PackagePtr enciphered = ProtocalHelper::encrypt(plain);
    ASSERT_TRUE(enciphered);
    // Compares pointers: enciphering must deliver a new package, since the caller may still use
    // the plain one.
    EXPECT_NE(enciphered, plain);
    // The cipher pads 59 bytes to the next multiple of 16, which is 64, so the length becomes 64 +
    // 8 = 0x48.
    EXPECT_EQ(kxtest::toHex(enciphered->buffer()), kLoginEncipheredFrame);
    EXPECT_EQ(kxtest::toHex(plain->buffer()), kLoginPlainFrame); // input unchanged

    // One entry point reads both frames, as the flags byte tells it which steps to undo. The plain
    // frame also shows that a checksum of 0 is accepted.
    for (const char *frame : {kLoginEncipheredFrame, kLoginPlainFrame}) {
        SCOPED_TRACE(frame);
        const ProtocalBaseDataPtr decoded = ProtocalHelper::decode(packageOf(frame));
        ASSERT_TRUE(decoded);
        // The cast below is unchecked, so the number has to prove the class first; ASSERT stops
        // the test before a wrong cast.
        ASSERT_EQ(decoded->protocolNum(), NetLoginV2::kProtocolNum);
        const NetLoginV2 &back = static_cast<const NetLoginV2 &>(*decoded);
        EXPECT_EQ(back.account, "KOVEX01");
        EXPECT_EQ(back.password, kLoginPassword);
        EXPECT_EQ(back.version, 0x02000005);
    }
}

TEST(ProtocalHelperTest, CompressedHistoryAnswerMatchesTheGoldenFrame)
{
    const Bytes payload = historyPayload();
    const PackagePtr plain = plainPackage(0x4001, payload);
    ASSERT_EQ(plain->buffer().size(), 0x3D4u);

    const PackagePtr enciphered = ProtocalHelper::encrypt(plain);
    ASSERT_TRUE(enciphered);
    EXPECT_EQ(kxtest::toHex(enciphered->buffer()), kHistoryEncipheredFrame);

    PackageHeader header;
    Bytes back;
    // decodePayload stops at the bare payload and needs no message class, so it also serves types
    // that decode cannot name.
    ASSERT_TRUE(ProtocalHelper::decodePayload(*packageOf(kHistoryEncipheredFrame), header, back));
    // The header comes back as it was sent: the flags still tell of compression and cipher
    // although the payload has been restored.
    EXPECT_EQ(header.compression, 1);
    EXPECT_EQ(header.encryption, 2);
    EXPECT_EQ(header.type, 0x4001);
    EXPECT_EQ(back, payload);

    // History answers have no message class: the generic decoder names none.
    EXPECT_FALSE(ProtocalHelper::decode(packageOf(kHistoryEncipheredFrame)));
}

TEST(ProtocalHelperTest, CompressedLoginResponseDecodesFromTheGoldenFrame)
{
    // 80 times 8 characters give 640, so the payload is 4 + 640 + 4 + 12 = 660 bytes and the frame
    // 672, above the limit for compression.
    const std::string welcome = [] {
        std::string text;
        for (int i = 0; i < 80; ++i)
            text += "welcome ";
        return text;
    }();
    const NetLoginResponseV2 response(welcome, "", 0, 7, 9);
    EXPECT_EQ(kxtest::toHex(ProtocalHelper::encrypt(response.toPackage())->buffer()), kLoginResponseFrame);

    const ProtocalBaseDataPtr decoded = ProtocalHelper::decode(packageOf(kLoginResponseFrame));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->protocolNum(), NetLoginResponseV2::kProtocolNum);
    const NetLoginResponseV2 &back = static_cast<const NetLoginResponseV2 &>(*decoded);
    EXPECT_EQ(back.text1, welcome);
    EXPECT_EQ(back.text2, "");
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(back.value1, 7);
    EXPECT_EQ(back.value2, 9);
}

TEST(ProtocalHelperTest, FramesFrom512BytesOnAreCompressedFirst)
{
    // The limit counts the whole frame, not the payload: these sizes stand for payloads of 499 and
    // 500 bytes, one on either side of it.
    for (int frameSize : {511, 512}) {
        SCOPED_TRACE(frameSize);
        const Bytes payload(static_cast<std::size_t>(frameSize - 12), 'q');
        const PackagePtr enciphered = ProtocalHelper::encrypt(plainPackage(0x3002, payload));
        ASSERT_TRUE(enciphered);
        const PackageHeader header = headerOf(enciphered);
        EXPECT_EQ(header.compression, frameSize >= 512 ? 1 : 0);
        EXPECT_EQ(header.encryption, 2);
        // The checksum is taken over the enciphered bytes, so a receiver can check it before
        // deciphering.
        EXPECT_EQ(header.checksum, enciphered->frameChecksum());

        PackageHeader decodedHeader;
        Bytes back;
        ASSERT_TRUE(ProtocalHelper::decodePayload(*enciphered, decodedHeader, back));
        // The payload must come back whole on both sides of the limit, whichever steps were
        // applied.
        EXPECT_EQ(back, payload);
    }
}

TEST(ProtocalHelperTest, EncryptLeavesEncipheredAndEmptyPackagesAlone)
{
    const PackagePtr enciphered = packageOf(kLoginEncipheredFrame);
    // The same pointer comes back, so a frame passed in twice is not enciphered twice.
    EXPECT_EQ(ProtocalHelper::encrypt(enciphered), enciphered);
    const PackagePtr empty = plainPackage(0x3010, Bytes());
    EXPECT_EQ(ProtocalHelper::encrypt(empty), empty);
    // A new package holds four bytes only, no header and no payload, and is handed back as it is.
    const PackagePtr shortFrame(new Package());
    EXPECT_EQ(ProtocalHelper::encrypt(shortFrame), shortFrame);
    EXPECT_FALSE(ProtocalHelper::encrypt(PackagePtr()));
}

TEST(ProtocalHelperTest, EveryRegisteredMessageSurvivesTheCodec)
{
    // Walks the registry itself, so a message registered later is covered without a change here.
    for (const auto &entry : ProtocalHelper::registry()) {
        SCOPED_TRACE(entry.first);
        const ProtocalBaseDataPtr message = entry.second->create();
        Bytes payload;
        message->write(payload, 0);
        // Goes the full way: frame, encipher, check, decipher, then the factory chosen by the
        // type. The message carries default values only, so this tests the codec and not the
        // fields.
        const ProtocalBaseDataPtr back
            = ProtocalHelper::decode(ProtocalHelper::encrypt(message->toPackage()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->protocolNum(), entry.first);
        Bytes again;
        back->write(again, 0);
        // Compares written bytes, because the base class gives no access to the fields of the
        // single messages.
        EXPECT_EQ(again, payload);
    }
}

// A damaged frame and its label. The frame is built by a function so that this happens inside the
// loop, where a failure in the building step is reported under the label too.
struct CorruptCase
{
    const char *name;
    std::function<PackagePtr()> make;
};

// The cancel message reads whatever four bytes it is given, so it shows a
// decoder that hands on bytes it failed to decipher or decompress.
PackagePtr encipheredUnrequest()
{
    QuoterUnrequest unrequest;
    unrequest.requestId = 7;
    // The four payload bytes are padded to one cipher block of 16, so a change to any cipher byte
    // spoils the whole block, padding included.
    return ProtocalHelper::encrypt(unrequest.toPackage());
}

// Gives a package a new header and a fitting checksum, so that a later step has to refuse it and
// not the checksum test. The change is made in place, on the package the caller shares.
PackagePtr withHeader(PackagePtr package, std::uint16_t type, unsigned encryption, unsigned compression)
{
    PackageHeader header(type, static_cast<std::uint8_t>(encryption));
    header.compression = compression;
    package->setFrameHeader(header);
    package->updateFrameChecksum();
    // The checksum had to come last: setting the header writes its zero checksum into the frame,
    // which would switch the comparison off.
    return package;
}

// Every failed step gives null, never a message read from the wrong bytes.
TEST(ProtocalHelperTest, CorruptFramesDecodeToNull)
{
    // The undamaged frame must decode, otherwise the nulls below would prove nothing.
    ASSERT_TRUE(ProtocalHelper::decode(encipheredUnrequest()));
    const CorruptCase cases[] = {
        {"bad checksum",
         [] {
             PackagePtr p = packageOf(kLoginEncipheredFrame);
             // Bytes 5 to 8 hold the checksum; changing the last one turns 0x9C0E into 0x9C0F.
             p->buffer()[8] ^= 0x01;
             return p;
         }},
        {"checksum with upper bits set",
         [] {
             PackagePtr p = packageOf(kLoginEncipheredFrame);
             // Byte 6 lies in the upper half of the field: 0x00009C0E becomes 0x00019C0E. A
             // comparison of the low 16 bits alone would let it pass.
             p->buffer()[6] = 0x01;
             return p;
         }},
        {"flipped cipher byte, checksum made to fit",
         [] {
             PackagePtr p = encipheredUnrequest();
             // With the checksum renewed afterwards, only the deciphering step can notice the
             // change.
             p->buffer()[p->buffer().size() - 3] ^= 0x40;
             p->updateFrameChecksum();
             return p;
         }},
        {"flipped cipher byte, no checksum",
         [] {
             PackagePtr p = encipheredUnrequest();
             p->buffer().back() ^= 0x01;
             PackageHeader h;
             p->readFrameHeader(h);
             // Zero means that no checksum is compared. The header is read first and written back
             // so that type and flags stay as they were.
             h.checksum = 0;
             p->setFrameHeader(h);
             return p;
         }},
        {"truncated compressed payload",
         [] {
             Bytes compressed;
             EXPECT_TRUE(utils::compressWithMarker(historyPayload(), compressed));
             // The cut comes before enciphering, so the cipher and its padding are intact and
             // decompression is the step that fails.
             compressed.resize(compressed.size() - 10);
             const Bytes cipher
                 = net::tool::aesEncrypt(compressed.data(), static_cast<int>(compressed.size()));
             // The type 0 given to plainPackage is only a filler, replaced by withHeader along
             // with the flags.
             return withHeader(plainPackage(0, cipher), QuoterUnrequest::kProtocolNum, 2, 1);
         }},
        {"compressed flag on a plain empty payload",
         [] { return withHeader(plainPackage(0, Bytes()), QuoterUnrequest::kProtocolNum, 0, 1); }},
        {"unknown type", [] { return withHeader(NetLogoutV2("ABC").toPackage(), 0x7777, 0, 0); }},
        {"enciphered flag with empty payload",
         [] { return withHeader(plainPackage(0, Bytes()), QuoterUnrequest::kProtocolNum, 2, 0); }},
        {"DES frame without a key",
         [] {
             // The flags ask for DES, but decode has no key parameter, so the frame cannot be read
             // here.
             return withHeader(plainPackage(0, kxtest::fromHex("F8BBF4564BA69810")),
                               QuoterUnrequest::kProtocolNum, 1, 0);
         }},
        {"payload too short for the message",
         [] {
             PackagePtr p = packageOf(kLoginPlainFrame);
             // Drops the last of 71 bytes and corrects the length field. The checksum is 0, so the
             // message reader itself has to find its version number one byte short.
             p->setFrameSize(static_cast<int>(p->buffer().size()) - 1);
             return p;
         }},
        {"shorter than a header", [] { return packageOf("00000007 00000000000000"); }},
        {"no package", [] { return PackagePtr(); }},
    };
    for (const CorruptCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ProtocalHelper::decode(c.make()));
    }
    // Confirms that the type used above is really unknown, and, coming after the loop, that
    // looking it up added no entry.
    EXPECT_EQ(ProtocalHelper::registry().count(0x7777), 0u);
}

TEST(ProtocalHelperTest, ScrambledPayloadIsUndoneOnACopy)
{
    const PackagePtr package = NetLogoutV2("ABC").toPackage();
    // The key is the low byte of the frame size: 12 bytes in front plus 4 + 3 of payload make 19,
    // so 0x13.
    const unsigned char key = static_cast<unsigned char>(package->buffer().size() & 0xFF);
    package->xorFramePayload(key);
    PackageHeader header(NetLogoutV2::kProtocolNum, 0);
    header.scramble = 1;
    package->setFrameHeader(header);
    package->updateFrameChecksum(); // the checksum covers the bytes as sent
    const Bytes sent = package->buffer();

    // The second round would fail if the first had undone the scrambling in the package itself,
    // since the bytes would no longer fit the checksum.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ProtocalBaseDataPtr decoded = ProtocalHelper::decode(package);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(static_cast<const NetLogoutV2 &>(*decoded).account, "ABC");
        EXPECT_EQ(package->buffer(), sent);
    }
}

TEST(ProtocalHelperTest, DesVariantReadsPlainAndDesFramesOnly)
{
    const Bytes key = kxtest::fromHex(kDesKey);
    const ProtocalBaseDataPtr decoded = ProtocalHelper::decodeDES(packageOf(kLogoutDesFrame), key);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->protocolNum(), NetLogoutV2::kProtocolNum);
    EXPECT_EQ(static_cast<const NetLogoutV2 &>(*decoded).account, "ABC");

    // A frame without a cipher flag is read as it stands, and the key plays no part.
    const ProtocalBaseDataPtr plain = ProtocalHelper::decodeDES(NetLogoutV2("XY").toPackage(), key);
    ASSERT_TRUE(plain);
    EXPECT_EQ(static_cast<const NetLogoutV2 &>(*plain).account, "XY");

    const PackagePtr encipheredEmpty
        = withHeader(plainPackage(0, Bytes()), QuoterUnrequest::kProtocolNum, 1, 0);
    // The cancel message would read any four deciphered bytes.
    const PackagePtr desUnrequest = packageOf("00000010"
                                              "00"
                                              "00000000"
                                              "04"
                                              "3010"
                                              "F8BBF4564BA69810");
    // Shows that the type is no obstacle: the deciphered bytes start with 00000003, which the
    // cancel message takes as request 3. The refusals below therefore come from the key or the
    // frame.
    ASSERT_TRUE(ProtocalHelper::decodeDES(desUnrequest, key));
    const struct
    {
        const char *name;
        PackagePtr package;
        Bytes key;
    } refused[] = {
        {"wrong key", desUnrequest, kxtest::fromHex("0123456789ABCDEF")},
        {"key too short", desUnrequest, kxtest::fromHex("13345779")},
        {"client cipher", encipheredUnrequest(), key},
        {"DES flag, empty payload", encipheredEmpty, key},
        {"eleven bytes", packageOf("00000007 00000000000400"), key},
        {"unknown type", plainPackage(0x7777, Bytes {0, 0, 0, 0}), key},
    };
    // Covers a key that deciphers to wrong padding, a key of four bytes, the other cipher's flag,
    // a DES flag with nothing to decipher, a frame one byte short of a header, and an unregistered
    // type.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ProtocalHelper::decodeDES(c.package, c.key));
    }
}

// An older message of the test's own: type 2 with the payload of a logout.
struct LegacyLogout : net::BaseData
{
    // Writes the payload alone; length and header are added by the encoder, which takes the type
    // from protocolNum.
    int write(Bytes &buffer, int pos) const override { return net::writeString(buffer, pos, account); }
    int read(const Bytes &buffer, int pos) override { return net::readString(buffer, pos, account); }
    int protocolNum() const override { return 0x0002; }

    // The same text as in the golden DES frame, so the legacy encoder can be held against it.
    std::string account = "ABC";
};

TEST(ProtocalHelperTest, LegacyEncodersFrameOlderMessages)
{
    const LegacyLogout logout;
    // The count and three letters are 7 bytes, so the length is 7 + 8 = 0x0F. The older encoders
    // leave the checksum at 0.
    EXPECT_EQ(kxtest::toHex(ProtocalHelper::encodeLegacy(logout)->buffer()),
              "0000000F"
              "00"
              "00000000"
              "00"
              "0002"
              "00000003414243");
    // DES works on 8-byte blocks, so the 7 bytes gain one of padding and the length becomes 0x10.
    EXPECT_EQ(kxtest::toHex(ProtocalHelper::encodeLegacyDES(logout, kxtest::fromHex(kDesKey))->buffer()),
              kLogoutDesFrame);
    // Without an 8-byte key the payload goes plain, flags 0.
    EXPECT_EQ(
        kxtest::toHex(ProtocalHelper::encodeLegacyDES(logout, kxtest::fromHex("13345779BBCDFF"))->buffer()),
        "0000000F"
        "00"
        "00000000"
        "00"
        "0002"
        "00000003414243");
}

} // namespace
