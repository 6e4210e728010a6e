/*
 * Turns the updater's messages into bytes and received bytes back into messages. The encoders pass
 * a write position from field to field, each write returning where the next one starts, and
 * buildFrame puts the result behind a header. In the other direction openFrame yields the type and
 * the plain message, which the decoders read in the same field order. Results are gathered in
 * locals and handed over only after the last check, so a refused message leaves the caller's
 * objects and position as they were.
 */
#include "update/UpdateProtocol.h"

#include "kxlib/ZlibHelpers.h"
#include "protocol/BytePrimitives.h"
#include "protocol/NetPackage.h"

namespace client2 {
namespace update {

namespace {

// An entry with path "/a" and a 20-byte digest takes 4+2 + 4+20 + 4 + 4 = 38 bytes. The field
// order must match the reads in decodeFileInfoList.
int appendFileInfo(Bytes &out, int pos, const FileInfo &info)
{
    pos = ::net::writeString(out, pos, info.path);
    pos = ::net::writeString(out, pos, info.digest);
    pos = ::net::writeInt32BE(out, pos, static_cast<std::uint32_t>(info.size));
    return ::net::writeInt32BE(out, pos, static_cast<std::uint32_t>(info.held));
}

std::size_t remainingAfter(const Bytes &message, int pos)
{
    // A position outside the message counts as nothing left, so the unsigned subtraction cannot
    // wrap round to a huge size.
    return pos < 0 || static_cast<std::size_t>(pos) > message.size() ? 0 : message.size() - std::size_t(pos);
}

// A string whose count must be present and covered by the bytes left.
int readCountedString(const Bytes &message, int pos, std::string &text)
{
    std::string read;
    pos = ::net::readString(message, pos, read);
    if (pos != ::net::kBadPosition)
        text.swap(read);
    return pos;
}

} // namespace

Bytes encodeString(const std::string &text)
{
    Bytes out;
    ::net::writeString(out, 0, text);
    return out;
}

Bytes encodeFileInfoList(const std::vector<FileInfo> &list)
{
    Bytes out;
    int pos = ::net::writeInt32BE(out, 0, static_cast<std::uint32_t>(list.size()));
    for (const FileInfo &info : list)
        pos = appendFileInfo(out, pos, info);
    return out;
}

Bytes encodeFileContent(const FileContent &piece)
{
    Bytes out;
    int pos = ::net::writeString(out, 0, piece.path);
    pos = ::net::writeString(out, pos, piece.data);
    pos = ::net::writeInt32BE(out, pos, piece.firstCounter);
    pos = ::net::writeInt32BE(out, pos, static_cast<std::uint32_t>(piece.secondCounter));
    ::net::writeInt32BE(out, pos, piece.lastPiece);
    return out;
}

Bytes buildFrame(std::uint16_t type, const Bytes &message)
{
    ::net::NetPackage package;
    package.header.type = type;
    if (!utils::compressWithMarker(message, package.payload))
        package.payload = message;
    return package.toVector();
}

FrameStatus openFrame(const Bytes &body, std::uint16_t &type, Bytes &message)
{
    ::net::PackageHeader header;
    if (::net::readPackageHeader(body, 0, header) == ::net::kBadPosition)
        return FrameStatus::Short;
    // The header read has succeeded, so the body is at least kSize long and the start iterator is
    // valid; a body of just a header gives an empty payload.
    const Bytes payload(body.begin() + ::net::PackageHeader::kSize, body.end());
    Bytes plain;
    // An empty payload is an empty message; anything else must either lack the
    // marker or inflate completely.
    if (!payload.empty() && !utils::decompressWithMarker(payload, plain))
        return FrameStatus::BadCompression;
    type = header.type;
    message.swap(plain);
    return FrameStatus::Ok;
}

bool decodeFileInfoList(const Bytes &message, int &pos, std::vector<FileInfo> &list)
{
    std::uint32_t count = 0;
    int at = ::net::readInt32BE(message, pos, count);
    // Dividing the bytes left avoids an overflow that multiplying the count could bring. With 25
    // bytes left, 25 / 12 = 2, so a count of 3 is refused.
    if (at == ::net::kBadPosition || count > remainingAfter(message, at) / kMinFileInfoBytes)
        return false;
    // Grown entry by entry, so memory follows the bytes actually read.
    std::vector<FileInfo> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        FileInfo info;
        // The position is checked once after three reads, which relies on a read that starts at
        // kBadPosition returning it again.
        at = readCountedString(message, at, info.path);
        at = readCountedString(message, at, info.digest);
        at = ::net::readInt32BE(message, at, info.size);
        if (at == ::net::kBadPosition)
            return false;
        // The held count alone may be cut off, and only at the very end.
        const int next = ::net::readInt32BE(message, at, info.held);
        // With nothing left after the last entry's size, the entry is accepted without a held
        // count; two stray bytes there, or a gap in an earlier entry, refuse the list.
        if (next != ::net::kBadPosition)
            at = next;
        else if (i + 1 != count || remainingAfter(message, at) != 0)
            return false;
        entries.push_back(std::move(info));
    }
    list.swap(entries);
    pos = at;
    return true;
}

bool decodeFileList(const Bytes &message, std::vector<FileInfo> &list, std::int32_t &value)
{
    int pos = 0;
    std::vector<FileInfo> entries;
    if (!decodeFileInfoList(message, pos, entries))
        return false;
    // Whether this read succeeds is not checked, as the number may be missing. Four bytes after
    // the last size are taken as that entry's held count first, so this value can only follow a
    // complete entry.
    std::int32_t trailing = 0;
    ::net::readInt32BE(message, pos, trailing);
    list.swap(entries);
    value = trailing;
    return true;
}

bool decodeFileContent(const Bytes &message, FileContent &piece)
{
    FileContent read;
    int pos = readCountedString(message, 0, read.path);
    pos = readCountedString(message, pos, read.data);
    pos = ::net::readInt32BE(message, pos, read.firstCounter);
    pos = ::net::readInt32BE(message, pos, read.secondCounter);
    pos = ::net::readInt32BE(message, pos, read.lastPiece);
    if (pos == ::net::kBadPosition)
        return false;
    piece = std::move(read);
    return true;
}

} // namespace update
} // namespace client2
