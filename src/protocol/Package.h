#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "protocol/PackageHeader.h"

namespace net {

// A whole frame in one byte vector, length field included: the length at
// bytes 0-3 (always size - 4 while the buffer is not empty), the header at
// 4-11 and the payload from byte 12. Handled through PackagePtr.
class Package
{
public:
    static constexpr int kHeaderEnd = 4 + PackageHeader::kSize;

    // A 4-byte buffer whose length field is 0.
    Package();

    // payloadSize + 12 bytes: the length field and a header with only the type set.
    void makeFrameBuffer(int payloadSize, std::uint16_t type);
    // Resizes to n bytes (n <= 0 empties the buffer) and rewrites the length field.
    void setFrameSize(int n);
    // Copies the header to byte 4, growing the buffer to 12 bytes first when shorter.
    void setFrameHeader(const PackageHeader &header);
    // False (header untouched) when the buffer is shorter than 12 bytes.
    bool readFrameHeader(PackageHeader &header) const;
    // The type field, or 0 when the buffer does not hold a whole header.
    std::uint16_t frameType() const;
    // Resizes to payload + 12 bytes and copies the payload to byte 12.
    void buildFrameBuffer(const std::vector<unsigned char> &payload);
    // Resizes to bytes + 4 and copies the bytes (header and payload) to byte 4.
    void setFrameBody(const std::vector<unsigned char> &bytes);
    // XORs every payload byte with the key, in place.
    void xorFramePayload(unsigned char key);
    // crc16 of the payload.
    std::uint16_t frameChecksum() const;
    // Stores frameChecksum() in the header; nothing happens without a whole header.
    void updateFrameChecksum();
    // True when frameChecksum() equals the header's 32-bit checksum field.
    bool checkFrameChecksum(const PackageHeader &header) const;

    // The payload (bytes 12 to the end); empty without a whole header.
    std::vector<unsigned char> payload() const;
    int payloadSize() const;

    const std::vector<unsigned char> &buffer() const { return m_buffer; }
    std::vector<unsigned char> &buffer() { return m_buffer; }

private:
    std::vector<unsigned char> m_buffer;
};

typedef boost::shared_ptr<Package> PackagePtr;

} // namespace net
