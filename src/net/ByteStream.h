#pragma once

#include <cstdint>
#include <string>

namespace client2 {
namespace net {

// Cursor primitives of the micro-blog payloads. Each one moves the cursor
// past what it wrote or read. With swap set a number is in network byte
// order (big-endian); without it, in the little-endian order of the platform
// the peers were written for, whatever this machine's order.
//
// Writers store at the cursor; the caller has sized the buffer. Readers are
// given the end of their input and refuse a value that does not lie wholly
// before it: they return false and leave cursor and value untouched.

// True is the ASCII digit one; false is written as the digit zero.
void writeBool(unsigned char *&cursor, bool value);
void writeInt16(unsigned char *&cursor, std::uint16_t value, bool swap);
void writeInt32(unsigned char *&cursor, std::uint32_t value, bool swap);
// The IEEE-754 bit patterns, in little-endian order.
void writeRaw32(unsigned char *&cursor, float value);
void writeRaw64(unsigned char *&cursor, double value);
void writeRaw64(unsigned char *&cursor, std::uint64_t value);
// A 32-bit big-endian length, then the bytes without a terminator.
void writeStdString(unsigned char *&cursor, const std::string &value);

// Any byte but the digit one reads as false.
bool readBool(const unsigned char *&cursor, const unsigned char *end, bool &value);
bool readInt16(const unsigned char *&cursor, const unsigned char *end, std::uint16_t &value, bool swap);
bool readInt32(const unsigned char *&cursor, const unsigned char *end, std::uint32_t &value, bool swap);
bool readRaw32(const unsigned char *&cursor, const unsigned char *end, float &value);
bool readRaw64(const unsigned char *&cursor, const unsigned char *end, double &value);
bool readRaw64(const unsigned char *&cursor, const unsigned char *end, std::uint64_t &value);
// The length is checked against the bytes that remain before anything is
// allocated.
bool readStdString(const unsigned char *&cursor, const unsigned char *end, std::string &value, bool swap);

} // namespace net
} // namespace client2
