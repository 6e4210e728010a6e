#pragma once

#include <cstddef>
#include <string>
#include <vector>

// zlib wrappers for package payloads and the sized block of the value codecs.
// Nothing here throws or logs: every failure is a false result with the
// output described at each function.
namespace utils {

// Marks a payload whose rest is one zlib stream.
extern const std::string zipMarker;
extern const std::size_t zipMarkerLength;

// Largest output any decompression here will produce. Peer bytes decide the
// uncompressed size, so without a ceiling a small frame could claim all of
// memory; beyond it decompression fails.
constexpr std::size_t kMaxUncompressedSize = 64u * 1024u * 1024u;

// Marker + zlib stream of the input. Empty input: false, output untouched.
// A zlib failure leaves a copy of the input in the output and returns false.
bool compressWithMarker(const std::vector<unsigned char> &input, std::vector<unsigned char> &output);
bool compressBufferWithMarker(const unsigned char *data, std::size_t length,
                              std::vector<unsigned char> &output);

// Empty input: false, output untouched. Input without the marker: copied,
// true. A broken stream, or one inflating beyond the cap: the bytes after
// the marker are copied, false.
bool decompressWithMarker(const std::vector<unsigned char> &input, std::vector<unsigned char> &output,
                          std::size_t maxOutput = kMaxUncompressedSize);
bool decompressBufferWithMarker(const unsigned char *data, std::size_t length,
                                std::vector<unsigned char> &output,
                                std::size_t maxOutput = kMaxUncompressedSize);

// Keeps the output's first prefixLength bytes and compresses the whole input
// behind them. Failure: the raw input behind the prefix, false.
bool compressTail(const std::vector<unsigned char> &input, std::vector<unsigned char> &output,
                  std::size_t prefixLength);
// The input's first prefixLength bytes, then the rest of the input
// uncompressed. Failure: a copy of the whole input, false.
bool uncompressTail(std::vector<unsigned char> &output, const std::vector<unsigned char> &input,
                    std::size_t prefixLength, std::size_t maxOutput = kMaxUncompressedSize);

// Compresses the input behind prefixLength bytes of the output, with no more
// room than the input's own length: false when that would not shrink it.
bool zipAfterPrefix(std::vector<unsigned char> &output, const unsigned char *data, std::size_t length,
                    std::size_t prefixLength);
// The first prefixLength bytes of the input copied, then bytes
// [prefixLength, totalLength) uncompressed.
bool unzipAfterPrefix(std::vector<unsigned char> &output, const unsigned char *data, std::size_t totalLength,
                      std::size_t prefixLength, std::size_t maxOutput = kMaxUncompressedSize);

// Sized block: 4-byte big-endian total length (head included), a flag byte
// (1 = zlib body, 0 = raw) and the body. Bodies above 512 bytes are
// compressed when that makes them shorter.
bool packSizedBlock(std::vector<unsigned char> &output, const unsigned char *data, std::size_t length);
// Reads a block from at most available bytes. The output holds the 5 head
// bytes followed by the (uncompressed) body; available becomes the block's
// total length. False for fewer than 5 bytes, a declared total below 5 or
// beyond available, or a broken body.
bool unpackSizedBlock(std::vector<unsigned char> &output, const unsigned char *data, std::size_t &available,
                      std::size_t maxOutput = kMaxUncompressedSize);

} // namespace utils
