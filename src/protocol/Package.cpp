/*
 * Keeps a frame in one vector and edits it in place. The methods here resize only through
 * setFrameSize, which keeps the length field in step. The checksum covers the payload as it
 * stands, so updateFrameChecksum belongs after the last change to the payload.
 */
#include "protocol/Package.h"

#include <algorithm>

#include "protocol/BytePrimitives.h"
#include "protocol/Crc16.h"

namespace net {

Package::Package()
    : m_buffer(4, 0)
{
}

void Package::makeFrameBuffer(int payloadSize, std::uint16_t type)
{
    // A negative size counts as 0. A payload of 20 gives 32 bytes with a length field of 28.
    setFrameSize(std::max(payloadSize, 0) + kHeaderEnd);
    PackageHeader header;
    header.type = type;
    writePackageHeader(m_buffer, 4, header);
}

void Package::setFrameSize(int n)
{
    if (n <= 0) {
        m_buffer.clear();
        return;
    }
    m_buffer.resize(static_cast<std::size_t>(n));
    // A buffer of fewer than 4 bytes cannot hold the length field; grow it
    // rather than write past its end.
    if (m_buffer.size() < 4)
        m_buffer.resize(4);
    writeInt32BE(m_buffer, 0, static_cast<std::uint32_t>(m_buffer.size() - 4));
}

void Package::setFrameHeader(const PackageHeader &header)
{
    // A longer buffer keeps its size, payload and length field.
    if (m_buffer.size() < static_cast<std::size_t>(kHeaderEnd))
        setFrameSize(kHeaderEnd);
    writePackageHeader(m_buffer, 4, header);
}

bool Package::readFrameHeader(PackageHeader &header) const
{
    return readPackageHeader(m_buffer, 4, header) != kBadPosition;
}

std::uint16_t Package::frameType() const
{
    PackageHeader header;
    return readFrameHeader(header) ? header.type : 0;
}

void Package::buildFrameBuffer(const std::vector<unsigned char> &payload)
{
    // Bytes 4 to 11 are not filled here: a new package has zeros there, a reused one keeps its old
    // header until setFrameHeader.
    setFrameSize(static_cast<int>(payload.size()) + kHeaderEnd);
    std::copy(payload.begin(), payload.end(), m_buffer.begin() + kHeaderEnd);
}

void Package::setFrameBody(const std::vector<unsigned char> &bytes)
{
    setFrameSize(static_cast<int>(bytes.size()) + 4);
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + 4);
}

void Package::xorFramePayload(unsigned char key)
{
    for (std::size_t i = kHeaderEnd; i < m_buffer.size(); ++i)
        m_buffer[i] ^= key;
}

std::uint16_t Package::frameChecksum() const
{
    // This also keeps the subtraction below from wrapping around on a short buffer.
    if (m_buffer.size() <= static_cast<std::size_t>(kHeaderEnd))
        return crc16(nullptr, 0);
    return crc16(m_buffer.data() + kHeaderEnd, m_buffer.size() - kHeaderEnd);
}

void Package::updateFrameChecksum()
{
    PackageHeader header;
    if (!readFrameHeader(header))
        return;
    // The header lies outside the checksummed bytes, so storing the value does not alter it.
    header.checksum = frameChecksum();
    setFrameHeader(header);
}

bool Package::checkFrameChecksum(const PackageHeader &header) const
{
    return header.checksum == frameChecksum();
}

std::vector<unsigned char> Package::payload() const
{
    if (m_buffer.size() <= static_cast<std::size_t>(kHeaderEnd))
        return {};
    return std::vector<unsigned char>(m_buffer.begin() + kHeaderEnd, m_buffer.end());
}

int Package::payloadSize() const
{
    return m_buffer.size() <= static_cast<std::size_t>(kHeaderEnd)
        ? 0
        : static_cast<int>(m_buffer.size()) - kHeaderEnd;
}

} // namespace net
