#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The steps of a received payload that the quote client's frame reader and
// the generic package codec share. Each works on the payload in place and
// answers whether it is still usable; where the two readers differ (which
// checksum counts, whether a frame may be scrambled, what an empty payload
// means) each decides for itself which steps to take.
namespace net {

// The CRC-16 of the payload as it came over the wire.
bool payloadChecksumMatches(const std::vector<unsigned char> &payload, std::uint32_t checksum);
// Undoes the scramble: every byte XOR the low byte of the frame's size.
void unscramblePayload(std::vector<unsigned char> &payload, std::size_t frameSize);
// Deciphers with the package cipher, in place. Enciphered bytes are never
// empty, so no bytes, or no plain text, mean a broken frame.
bool decipherPayload(std::vector<unsigned char> &payload);
// Inflates a "ZiPeDiT" stream, within the decompression cap.
bool inflatePayload(std::vector<unsigned char> &payload);

} // namespace net
