/*
 * Converts between the header's fields and its 8 wire bytes: service at 0, checksum at 1-4, flags
 * at 5 and type at 6-7. The writer and the raw reader go through the fields in the same order and
 * must change together, as must flagsByte and setFlagsByte.
 */
#include "protocol/PackageHeader.h"

#include "protocol/BytePrimitives.h"

namespace net {

PackageHeader::PackageHeader()
    : PackageHeader(0, 0)
{
}

// Only the low two bits of encryption are kept, so 5 would become 1.
PackageHeader::PackageHeader(std::uint16_t type, std::uint8_t encryption)
    : service(0)
    , checksum(0)
    , compression(0)
    , encryption(encryption & 0x03)
    , scramble(0)
    , type(type)
{
}

std::uint8_t PackageHeader::flagsByte() const
{
    // Compression 1, encryption 2 and scramble 1 give 1 + 8 + 16 = 0x19, which setFlagsByte splits
    // back into the same three values.
    return static_cast<std::uint8_t>(compression | (encryption << 2) | (scramble << 4));
}

void PackageHeader::setFlagsByte(std::uint8_t flags)
{
    compression = flags & 0x03;
    encryption = (flags >> 2) & 0x03;
    scramble = (flags >> 4) & 0x0F;
}

std::vector<unsigned char> PackageHeader::toVector() const
{
    std::vector<unsigned char> bytes;
    writePackageHeader(bytes, 0, *this);
    return bytes;
}

int writePackageHeader(std::vector<unsigned char> &out, int pos, const PackageHeader &header)
{
    pos = writeByte(out, pos, header.service);
    pos = writeInt32BE(out, pos, header.checksum);
    pos = writeByte(out, pos, header.flagsByte());
    return writeInt16BE(out, pos, header.type);
}

int readPackageHeaderRaw(const unsigned char *data, int size, int pos, PackageHeader &header)
{
    PackageHeader read;
    // A bit-field cannot be bound to a reference, so the flags are read into a plain byte and
    // split afterwards.
    std::uint8_t flags = 0;
    pos = readByteRaw(data, size, pos, read.service);
    pos = readInt32BERaw(data, size, pos, read.checksum);
    pos = readByteRaw(data, size, pos, flags);
    pos = readInt16BERaw(data, size, pos, read.type);
    if (pos == kBadPosition)
        return kBadPosition;
    read.setFlagsByte(flags);
    header = read;
    return pos;
}

int readPackageHeader(const std::vector<unsigned char> &in, int pos, PackageHeader &header)
{
    return readPackageHeaderRaw(in.data(), static_cast<int>(in.size()), pos, header);
}

} // namespace net
