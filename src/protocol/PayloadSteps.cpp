/*
 * Single steps that turn a received payload back into plain bytes: checksum comparison, XOR,
 * deciphering and inflating. They do not call each other, so the caller sets the order.
 */
#include "protocol/PayloadSteps.h"

#include "cipher/AESCrypt.h"
#include "kxlib/ZlibHelpers.h"
#include "protocol/Crc16.h"

namespace net {

bool payloadChecksumMatches(const std::vector<unsigned char> &payload, std::uint32_t checksum)
{
    return crc16(payload) == checksum;
}

void unscramblePayload(std::vector<unsigned char> &payload, std::size_t frameSize)
{
    // A frame of 300 bytes (0x12C) gives the key 0x2C.
    const unsigned char key = static_cast<unsigned char>(frameSize & 0xFF);
    for (unsigned char &byte : payload)
        byte ^= key;
}

bool decipherPayload(std::vector<unsigned char> &payload)
{
    if (payload.empty())
        return false;
    // Held for the life of the program, as the instance itself is.
    static const boost::shared_ptr<tool::AESCrypt> cipher = tool::AESCrypt::instance();
    return cipher->decryptInPlace(payload);
}

bool inflatePayload(std::vector<unsigned char> &payload)
{
    std::vector<unsigned char> inflated;
    if (!utils::decompressWithMarker(payload, inflated))
        return false;
    // The result replaces the payload only once inflating has succeeded.
    payload.swap(inflated);
    return true;
}

} // namespace net
