#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Signed stop-bit integers: the magnitude in big-endian 7-bit groups, bit 7
// set only in the last byte, the sign in bit 6 of the first byte. The 32-bit
// and 64-bit writers give the same bytes; the readers differ only in the
// width they accumulate.
namespace data {
namespace fast {

// Append the value; return the bytes written.
int writeStopBitInt32(std::vector<unsigned char> &out, std::int32_t value);
int writeStopBitInt64(std::vector<unsigned char> &out, std::int64_t value);

// Read one number at pos and advance pos; return the bytes consumed. At or
// past the end nothing is consumed, 0 is returned and value is left alone.
// A number cut off by the end keeps the bits read so far.
int readStopBitInt32(const unsigned char *data, std::size_t size, int &pos, std::int32_t &value);
int readStopBitInt64(const unsigned char *data, std::size_t size, int &pos, std::int64_t &value);
int readStopBitInt32(const std::vector<unsigned char> &in, int &pos, std::int32_t &value);
int readStopBitInt64(const std::vector<unsigned char> &in, int &pos, std::int64_t &value);

} // namespace fast
} // namespace data
