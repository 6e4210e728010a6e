#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace client2 {
namespace update {

using Bytes = std::vector<unsigned char>;

// One entry of the server's file list. The path is relative to the install
// directory and begins with "/"; the digest is the 20 raw SHA-1 bytes.
struct FileInfo
{
    std::string path;
    std::string digest;
    std::int32_t size = 0;
    // Bytes of the file already in the temporary directory.
    std::int32_t held = 0;
};

// One piece of a file sent by the server.
struct FileContent
{
    std::string path;
    std::string data;
    std::uint32_t firstCounter = 1;
    std::int32_t secondCounter = 0;
    std::uint32_t lastPiece = 0;
};

constexpr std::uint16_t kVersionRequest = 0x1105;
constexpr std::uint16_t kFileList = 0x1101;
constexpr std::uint16_t kDifferRequest = 0x1103;
constexpr std::uint16_t kFilePiece = 0x1104;

// Every list entry carries at least its two string counts and its size, so a
// count beyond a twelfth of the bytes left cannot be true.
constexpr std::size_t kMinFileInfoBytes = 12;

// Messages, all integers big-endian: a string is a 32-bit count and its
// bytes, a list a 32-bit count and its items.
Bytes encodeString(const std::string &text);
Bytes encodeFileInfoList(const std::vector<FileInfo> &list);
Bytes encodeFileContent(const FileContent &piece);

// The frame the client writes: length, service 0, checksum 0, flags 0, the
// type, and the message behind the compression marker (or the message
// itself when zlib fails).
Bytes buildFrame(std::uint16_t type, const Bytes &message);

enum class FrameStatus {
    Ok,
    // Fewer bytes than a header.
    Short,
    // The payload carries the marker but does not inflate within the cap.
    BadCompression
};

// Takes a received frame body (header and payload, the length word already
// cut off) apart: its type, and its payload through marker decompression.
FrameStatus openFrame(const Bytes &body, std::uint16_t &type, Bytes &message);

// A list of FileInfo at pos. Every entry must hold its path, digest and size;
// only the held count of an entry the message ends with may be missing (0).
// A count the remaining bytes cannot hold is refused before anything is
// allocated. On failure the list is left as it was.
bool decodeFileInfoList(const Bytes &message, int &pos, std::vector<FileInfo> &list);
// The file list message: the list, then an int32 that may be missing.
bool decodeFileList(const Bytes &message, std::vector<FileInfo> &list, std::int32_t &value);
// One file piece; all five fields must be there. On failure the piece is left
// as it was.
bool decodeFileContent(const Bytes &message, FileContent &piece);

} // namespace update
} // namespace client2
