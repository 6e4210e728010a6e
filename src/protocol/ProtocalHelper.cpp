/*
 * Maps type numbers to message factories and moves messages in and out of frames. A received
 * package goes through decode or decodeDES, which recover the plain payload, find the factory by
 * the header's type and let a new message read itself; a failure ends in a null pointer. Older
 * messages are framed by encodeLegacy or encodeLegacyDES, and encrypt turns a finished plain frame
 * into an enciphered one. The registry is the shared state: registerClazz changes it without a
 * lock, so it must run before other threads look up types.
 */
#include "protocol/ProtocalHelper.h"

#include <algorithm>

#include "cipher/AESCrypt.h"
#include "cipher/DesCipher.h"
#include "kxlib/KxLogger.h"
#include "kxlib/ZlibHelpers.h"
#include "protocol/BaseData.h"
#include "protocol/Crc16.h"
#include "protocol/KickOutResponse.h"
#include "protocol/NetLoginResponseV2.h"
#include "protocol/NetLoginV2.h"
#include "protocol/NetLogoutV2.h"
#include "protocol/PayloadSteps.h"
#include "protocol/QuoterCheckResponse.h"
#include "protocol/QuoterDailyBySectorListChecker.h"
#include "protocol/QuoterDailyBySectorListRequest.h"
#include "protocol/QuoterDailyByStockListChecker.h"
#include "protocol/QuoterDailyByStockListRequest.h"
#include "protocol/QuoterKeyFrameRequest.h"
#include "protocol/QuoterStocklyChecker.h"
#include "protocol/QuoterStocklyRequest.h"
#include "protocol/QuoterUnrequest.h"
#include "protocol/ServerAddressInfo.h"
#include "protocol/ServerAddressRequest.h"

namespace net {
namespace protocal {

namespace {

using client2::kxlib::KxLogger;

// Frames of this size and more are compressed before they are enciphered.
constexpr std::size_t kCompressFrameSize = 512;

// A second helper with the same number replaces the first, so registerClazz can override a
// built-in factory. The registry hands out this same pointer later, so the helper must live as
// long as lookups happen.
void enter(ProtocalHelper::Registry &registry, ProtocalHelper *helper)
{
    registry[static_cast<std::uint16_t>(helper->protocolNum() & 0xFFFF)] = helper;
}

// Naming every factory here links every message class into whatever uses the
// registry, static library or not.
ProtocalHelper::Registry buildRegistry()
{
    ProtocalHelper::Registry registry;
    enter(registry, QuoterStocklyRequest::ClazzQuoterStocklyRequest::instance());
    enter(registry, QuoterDailyByStockListRequest::ClazzQuoterDailyByStockListRequest::instance());
    enter(registry, QuoterDailyBySectorListRequest::ClazzQuoterDailyBySectorListRequest::instance());
    enter(registry, QuoterStocklyChecker::ClazzQuoterStocklyChecker::instance());
    enter(registry, QuoterDailyByStockListChecker::ClazzQuoterDailyByStockListChecker::instance());
    enter(registry, QuoterDailyBySectorListChecker::ClazzQuoterDailyBySectorListChecker::instance());
    enter(registry, QuoterUnrequest::ClazzQuoterUnrequest::instance());
    enter(registry, QuoterCheckResponse::ClazzQuoterCheckResponse::instance());
    enter(registry, QuoterKeyFrameRequest::ClazzQuoterKeyFrameRequest::instance());
    enter(registry, NetLoginV2::ClazzNetLoginV2::instance());
    enter(registry, NetLogoutV2::ClazzNetLogoutV2::instance());
    enter(registry, NetLoginResponseV2::ClazzNetLoginResponseV2::instance());
    enter(registry, KickOutResponse::ClazzKickOutResponse::instance());
    enter(registry, ServerAddressRequest::ClazzServerAddressRequest::instance());
    enter(registry, ServerAddressInfo::ClazzServerAddressInfo::instance());
    return registry;
}

// Returns the null message itself, so a caller can log and give up in one return statement.
ProtocalBaseDataPtr dropped(std::uint16_t type, const char *reason)
{
    KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "Drop package of type 0x%04X: %s", type, reason);
    return ProtocalBaseDataPtr();
}

// The message of the type, read from bytes at pos; null unless it reads completely.
ProtocalBaseDataPtr readMessage(std::uint16_t type, const std::vector<unsigned char> &bytes, int pos)
{
    ProtocalHelper *helper = nullptr;
    try {
        // An unknown number is reported by throwing a string literal, which is why the handler
        // below catches const char *.
        helper = ProtocalHelper::forProtocalNum(type);
    } catch (const char *) {
        return dropped(type, "unknown type");
    }
    // An exception while creating or reading the message becomes a null result and does not reach
    // the caller of decode.
    try {
        const ProtocalBaseDataPtr message = helper->create();
        // The position is compared with kBadPosition only, so bytes left over behind the last
        // field are accepted.
        if (!message || message->read(bytes, pos) == kBadPosition)
            return dropped(type, "payload does not hold the message");
        return message;
    } catch (...) {
        return dropped(type, "reading failed");
    }
}

PackagePtr frameOf(const std::vector<unsigned char> &payload, const PackageHeader &header)
{
    // The frame gets its size and length field first; setFrameHeader then fills bytes 4 to 11 in
    // front of the payload.
    PackagePtr package(new Package());
    package->buildFrameBuffer(payload);
    package->setFrameHeader(header);
    return package;
}

std::vector<unsigned char> legacyPayload(const BaseData &message)
{
    // The vector, not the returned position, holds the payload: some older
    // messages append behind what they report.
    std::vector<unsigned char> payload;
    message.write(payload, 0);
    return payload;
}

} // namespace

ProtocalHelper::~ProtocalHelper() = default;

ProtocalHelper::Registry &ProtocalHelper::mutableRegistry()
{
    // Filled once, thread-safely, on first use; read without a lock afterwards.
    static Registry registry = buildRegistry();
    return registry;
}

const ProtocalHelper::Registry &ProtocalHelper::registry()
{
    return mutableRegistry();
}

void ProtocalHelper::registerClazz(ProtocalHelper *helper)
{
    if (helper)
        enter(mutableRegistry(), helper);
}

ProtocalHelper *ProtocalHelper::forProtocalNum(unsigned short num)
{
    // find, not the subscript: a lookup must never write to the shared map.
    const Registry &all = registry();
    const Registry::const_iterator found = all.find(num);
    // An entry holding a null pointer counts as missing, so callers may use the result without a
    // check.
    if (found == all.end() || !found->second)
        throw "forProtocalNum can't find num!";
    return found->second;
}

PackagePtr ProtocalHelper::encrypt(const PackagePtr &package)
{
    if (!package)
        return package;
    // Without a whole header this stays zeroed, and payloadSize() is then 0, so the package is
    // returned as it came.
    PackageHeader header;
    package->readFrameHeader(header);
    const std::size_t frameSize = package->buffer().size();
    // The same pointer comes back here, not a copy, so the result may share the caller's package.
    // Past this point the frame has at least 13 bytes and the subtraction below cannot wrap.
    if (header.encryption == EncryptionClient || package->payloadSize() == 0)
        return package;

    const unsigned char *payload = package->buffer().data() + Package::kHeaderEnd;
    const std::size_t payloadSize = frameSize - Package::kHeaderEnd;
    std::vector<unsigned char> cipherText;
    // The limit counts the whole frame: 499 payload bytes make 511 and stay uncompressed, while
    // 500 make 512 and are compressed.
    if (frameSize < kCompressFrameSize) {
        cipherText = tool::aesEncrypt(payload, static_cast<int>(payloadSize));
    } else {
        // A failed compression leaves the plain bytes, which the receiver's
        // decompression passes through unchanged.
        std::vector<unsigned char> compressed;
        utils::compressBufferWithMarker(payload, payloadSize, compressed);
        header.compression = CompressionZlib;
        cipherText = tool::aesEncrypt(compressed.data(), static_cast<int>(compressed.size()));
    }
    // Never hand back a frame that claims to be enciphered but is not.
    if (cipherText.empty())
        return PackagePtr();
    // The checksum is taken over the cipher text because decodePayload compares it before
    // deciphering. Fields not set here, such as service and type, carry over from the original
    // header.
    header.checksum = crc16(cipherText);
    header.encryption = EncryptionClient;
    return frameOf(cipherText, header);
}

// Takes the steps in reverse order of sending: checksum over the bytes as received, then scramble,
// cipher and compression. On failure plain is left alone, but header may already be filled in.
bool ProtocalHelper::decodePayload(const Package &package, PackageHeader &header,
                                   std::vector<unsigned char> &plain)
{
    if (!package.readFrameHeader(header))
        return false;
    // The header was read, so the frame has at least 12 bytes and the start of the copy below is
    // within it; a frame of exactly 12 gives an empty payload.
    const std::vector<unsigned char> &frame = package.buffer();
    // Work on a copy: decoding leaves the caller's package as it came.
    std::vector<unsigned char> payload(frame.begin() + Package::kHeaderEnd, frame.end());
    // Checksum 0: the sender did not compute one.
    if (header.checksum != 0 && !payloadChecksumMatches(payload, header.checksum))
        return false;
    // The key comes from the size of the whole frame with its length field, not from the payload
    // size.
    if (header.scramble == ScrambleFrameSize)
        unscramblePayload(payload, frame.size());

    if (header.encryption == EncryptionClient) {
        if (!decipherPayload(payload))
            return false;
    } else if (header.encryption != EncryptionNone) {
        // DES needs a key (decodeDES); anything else is not a cipher we know.
        return false;
    }

    if (header.compression == CompressionZlib && !inflatePayload(payload))
        return false;
    plain.swap(payload);
    return true;
}

ProtocalBaseDataPtr ProtocalHelper::decode(const PackagePtr &package)
{
    if (!package)
        return ProtocalBaseDataPtr();
    PackageHeader header;
    std::vector<unsigned char> plain;
    // The local header may not have been filled, so the type for the log is read from the package,
    // giving 0 when it is too short.
    if (!decodePayload(*package, header, plain))
        return dropped(package->frameType(), "broken checksum, cipher or compression");
    return readMessage(header.type, plain, 0);
}

ProtocalBaseDataPtr ProtocalHelper::decodeDES(const PackagePtr &package,
                                              const std::vector<unsigned char> &key)
{
    PackageHeader header;
    if (!package || !package->readFrameHeader(header))
        return ProtocalBaseDataPtr();

    // A plain frame is read straight from the package's buffer, starting at byte 12, which saves
    // copying the payload.
    if (header.encryption == EncryptionNone)
        return readMessage(header.type, package->buffer(), Package::kHeaderEnd);
    if (header.encryption != EncryptionDes || package->payloadSize() == 0)
        return dropped(header.type, "not a DES frame");

    // Cipher text that does not decipher is refused, never read as plain text.
    DesKeySchedule schedule;
    std::vector<unsigned char> plain;
    // Only a result of 1 counts as success.
    if (desDecryptPadded(package->payload(), plain, schedule, key) != 1)
        return dropped(header.type, "DES deciphering failed");
    return readMessage(header.type, plain, 0);
}

PackagePtr ProtocalHelper::encodeLegacy(const BaseData &message)
{
    const std::vector<unsigned char> payload = legacyPayload(message);
    // The frame is sized for the payload before the copy, so the copy stays within the buffer.
    // makeFrameBuffer also writes the header, with only the type set.
    PackagePtr package(new Package());
    package->makeFrameBuffer(static_cast<int>(payload.size()),
                             static_cast<std::uint16_t>(message.protocolNum()));
    std::copy(payload.begin(), payload.end(), package->buffer().begin() + Package::kHeaderEnd);
    return package;
}

PackagePtr ProtocalHelper::encodeLegacyDES(const BaseData &message, const std::vector<unsigned char> &key)
{
    const std::vector<unsigned char> payload = legacyPayload(message);
    PackageHeader header(static_cast<std::uint16_t>(message.protocolNum()), EncryptionNone);
    if (key.size() == 8) {
        DesKeySchedule schedule;
        std::vector<unsigned char> cipherText;
        if (desEncryptPadded(cipherText, schedule, key, payload) == 1) {
            // The flag is set only once cipher text exists, so header and payload agree.
            header.encryption = EncryptionDes;
            return frameOf(cipherText, header);
        }
    }
    return frameOf(payload, header);
}

} // namespace protocal
} // namespace net
