#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Texts behind a stop-bit length (a 64-bit stop-bit integer, see
// StopBitInteger.h), as the value codecs and the store write them.
namespace data {
namespace fast {

// A stop-bit length, then that many bytes. The text is read only when the
// length is positive, below 2^32 and within the bytes left; otherwise it is
// left as it was and only the length is consumed. Returns the bytes consumed.
int getStopBitString(const unsigned char *data, std::size_t size, int &pos, std::string &text);
int getStopBitString(const std::vector<unsigned char> &in, int &pos, std::string &text);
// Appends the length and the bytes; returns the bytes written.
int putStopBitString(std::vector<unsigned char> &out, const std::string &text);

} // namespace fast
} // namespace data
