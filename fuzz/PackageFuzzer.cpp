// Frames off the wire: cutting a received stream into frames, then the
// package codec (checksum, scramble, cipher, decompression) and the message
// readers behind it.
//
// Input: a mode byte, then
//   even mode: the received stream, fed to the connection's frame cutter in
//              chunks of (mode / 2) bytes (0: all at once);
//   odd mode:  flags, a 2-byte type and a plain payload, which the target
//              frames itself (compressed, enciphered, scrambled and
//              checksummed as the flags say) so the fuzzed bytes reach the
//              message readers behind every step.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "cipher/AESCrypt.h"
#include "cipher/DesCipher.h"
#include "kxlib/ZlibHelpers.h"
#include "net/FrameCutter.h"
#include "protocol/Crc16.h"
#include "protocol/NetPackage.h"
#include "protocol/ProtocalHelper.h"

namespace {

using Bytes = std::vector<unsigned char>;
using net::Package;
using net::PackageHeader;
using net::PackagePtr;
using net::protocal::ProtocalBaseDataPtr;
using net::protocal::ProtocalHelper;

const Bytes kDesKey = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};

enum WrapFlag : std::uint8_t {
    WrapCompress = 0x01,
    WrapAes = 0x02,
    WrapDes = 0x04,
    WrapScramble = 0x08,
    WrapNoChecksum = 0x10,
};

// A message that read completely must write the same payload again when
// read back: a reader that takes other bytes than its writer gives would
// hand callers half-read fields.
void checkMessage(const ProtocalBaseDataPtr &message)
{
    if (!message)
        return;
    Bytes once;
    message->write(once, 0);
    const ProtocalBaseDataPtr again = ProtocalHelper::forProtocalNum(message->protocolNum())->create();
    if (again->read(once, 0) != static_cast<int>(once.size()))
        std::abort();
    Bytes twice;
    again->write(twice, 0);
    if (twice != once)
        std::abort();
}

void decodeFrame(const PackagePtr &package)
{
    checkMessage(ProtocalHelper::decode(package));
    checkMessage(ProtocalHelper::decodeDES(package, kDesKey));
    PackageHeader header;
    Bytes plain;
    ProtocalHelper::decodePayload(*package, header, plain);
}

// Feeds the stream to the connection's frame cutter in chunks of the given
// size (0: all at once) and decodes every frame body it hands on, as the
// quote client does.
void cutStream(std::size_t chunk, const Bytes &stream)
{
    client2::net::FrameCutter cutter(64);
    std::size_t taken = 0;
    const client2::net::FrameCutter::Sink sink = [&](std::vector<unsigned char> &body) {
        taken += 4 + body.size();
        if (body.size() < net::NetPackage::kMinLength || body.size() > net::NetPackage::kMaxLength
            || taken > stream.size())
            std::abort();
        net::NetPackage frame;
        if (frame.readFromVector(body, static_cast<std::uint32_t>(body.size()), 0)
            != static_cast<int>(body.size()))
            std::abort();
        PackagePtr package(new Package());
        package->setFrameBody(body);
        decodeFrame(package);
    };
    if (chunk == 0)
        chunk = stream.size();
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - pos);
        if (cutter.feed(stream.data() + pos, n, sink) != client2::net::FrameCutter::Status::Ok)
            return; // framing lost: the connection would be dropped
    }
}

void wrapAndDecode(kxfuzz::FuzzInput &input)
{
    const std::uint8_t flags = input.takeByte();
    PackageHeader header(input.takeUint16BE(), net::EncryptionNone);
    Bytes payload = input.rest();

    if (flags & WrapCompress) {
        Bytes compressed;
        if (utils::compressWithMarker(payload, compressed)) {
            payload.swap(compressed);
            header.compression = net::CompressionZlib;
        }
    }
    if (flags & WrapAes) {
        Bytes cipherText = net::tool::aesEncrypt(payload.data(), static_cast<int>(payload.size()));
        if (!cipherText.empty()) {
            payload.swap(cipherText);
            header.encryption = net::EncryptionClient;
        }
    } else if (flags & WrapDes) {
        DesKeySchedule schedule;
        Bytes cipherText;
        if (desEncryptPadded(cipherText, schedule, kDesKey, payload) == 1) {
            payload.swap(cipherText);
            header.encryption = net::EncryptionDes;
        }
    }

    PackagePtr package(new Package());
    package->buildFrameBuffer(payload);
    if (flags & WrapScramble) {
        package->xorFramePayload(static_cast<unsigned char>(package->buffer().size() & 0xFF));
        header.scramble = net::ScrambleFrameSize;
    }
    package->setFrameHeader(header);
    if (!(flags & WrapNoChecksum))
        package->updateFrameChecksum();
    decodeFrame(package);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    if (mode & 1)
        wrapAndDecode(input);
    else
        cutStream(mode >> 1, input.rest());
    return 0;
}
