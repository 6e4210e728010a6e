#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Field primitives of the frame payloads, all in network byte order. Each one
// returns the position behind the value.
//
// Writers grow the vector so that it holds the value and never shrink it.
// Readers never look outside their input: a value that does not lie wholly
// inside it (or a start position outside it) leaves the target untouched and
// returns kBadPosition. Since every reader refuses a negative start, a chain
// of reads stays at kBadPosition after its first failure and the caller
// checks the final position once. Writers given kBadPosition write nothing
// and pass it on.
namespace net {

constexpr int kBadPosition = -1;

// Short strings carry their length in one byte.
constexpr std::size_t kMaxShortStringLength = 255;

int writeByte(std::vector<unsigned char> &out, int pos, unsigned char value);
int readByte(const std::vector<unsigned char> &in, int pos, unsigned char &value);
int readByteRaw(const unsigned char *data, int size, int pos, unsigned char &value);

int writeInt16BE(std::vector<unsigned char> &out, int pos, std::uint16_t value);
int readInt16BE(const std::vector<unsigned char> &in, int pos, std::uint16_t &value);
int readInt16BE(const std::vector<unsigned char> &in, int pos, std::int16_t &value);
int readInt16BERaw(const unsigned char *data, int size, int pos, std::uint16_t &value);

int writeInt32BE(std::vector<unsigned char> &out, int pos, std::uint32_t value);
int writeInt32BE(std::vector<unsigned char> &out, int pos, const std::uint32_t *value);
int readInt32BE(const std::vector<unsigned char> &in, int pos, std::uint32_t &value);
int readInt32BE(const std::vector<unsigned char> &in, int pos, std::int32_t &value);
int readInt32BERaw(const unsigned char *data, int size, int pos, std::uint32_t &value);
int readInt32BERaw(const unsigned char *data, int size, int pos, std::int32_t &value);

// The IEEE-754 bit pattern as one big-endian 64-bit number.
int writeDouble(std::vector<unsigned char> &out, int pos, double value);
int readDouble(const std::vector<unsigned char> &in, int pos, double &value);
int readDoubleRaw(const unsigned char *data, int size, int pos, double &value);

// 32-bit length, then the bytes. A length of 0 leaves the target as it was.
int writeString(std::vector<unsigned char> &out, int pos, const std::string &value);
int readString(const std::vector<unsigned char> &in, int pos, std::string &value);
int readStringRaw(const unsigned char *data, int size, int pos, std::string &value);

// One length byte, then the bytes. Longer texts are cut to 255 bytes so that
// the length byte still describes what follows and the frame stays readable.
int writeShortString(std::vector<unsigned char> &out, int pos, const std::string &value);
int readShortString(const std::vector<unsigned char> &in, int pos, std::string &value);
int readShortStringRaw(const unsigned char *data, int size, int pos, std::string &value);

// 32-bit signed length, then the bytes. A length of 0 or less leaves the
// target as it was; a length beyond the remaining bytes empties the target
// and still moves the position past the declared length (never reading
// there), which later readers take as the end of the input.
int writeBytes(std::vector<unsigned char> &out, int pos, const std::vector<unsigned char> &value);
int readBytes(const std::vector<unsigned char> &in, int pos, std::vector<unsigned char> &value);
int readBytesRaw(const unsigned char *data, int size, int pos, std::vector<unsigned char> &value);

// The bytes as they are, without a length.
int writeRaw(std::vector<unsigned char> &out, int pos, const unsigned char *data, std::size_t size);
int writeRaw(std::vector<unsigned char> &out, int pos, const std::vector<unsigned char> &data);

} // namespace net
