/*
 * Builds and parses one frame held as separate parts: a 4-byte length, the 8-byte header, then the
 * payload. The length counts header and payload but not itself.
 */
#include "protocol/NetPackage.h"

#include "protocol/BytePrimitives.h"

namespace net {

NetPackage::NetPackage()
    : length(0)
{
}

int NetPackage::write(std::vector<unsigned char> &out, int pos) const
{
    // A 5-byte payload gives a length of 13 and takes 17 bytes of the vector.
    const std::uint32_t frameLength = static_cast<std::uint32_t>(payload.size()) + PackageHeader::kSize;
    if (pos >= 0 && out.size() < static_cast<std::size_t>(pos) + 4 + frameLength)
        out.resize(static_cast<std::size_t>(pos) + 4 + frameLength);
    pos = writeInt32BE(out, pos, frameLength);
    pos = writePackageHeader(out, pos, header);
    return writeRaw(out, pos, payload);
}

std::vector<unsigned char> NetPackage::toVector() const
{
    std::vector<unsigned char> frame;
    write(frame, 0);
    return frame;
}

int NetPackage::read(const unsigned char *data, std::uint32_t bodyLength, int pos)
{
    // A body shorter than a header cannot be a frame.
    if (pos < 0 || bodyLength < kMinLength || bodyLength > kMaxLength)
        return pos;
    // The result needs no check, since bodyLength is at least the header size by now. An accepted
    // body moves pos by 8 or more, which tells it from a refusal.
    readPackageHeaderRaw(data + pos, PackageHeader::kSize, 0, header);
    payload.assign(data + pos + PackageHeader::kSize, data + pos + bodyLength);
    length = bodyLength;
    return pos + static_cast<int>(bodyLength);
}

int NetPackage::readFromVector(const std::vector<unsigned char> &in, std::uint32_t bodyLength, int pos)
{
    if (pos < 0 || in.size() < static_cast<std::size_t>(pos) + bodyLength)
        return pos;
    return read(in.data(), bodyLength, pos);
}

} // namespace net
