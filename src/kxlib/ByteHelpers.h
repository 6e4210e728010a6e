#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Big-endian fixed-width values and base64 text.
namespace utils {

// Read at data + pos and advance pos by 4 or 8. Fewer bytes than that left
// before size: false, pos and value untouched.
bool getInt32BE(const unsigned char *data, std::size_t size, int &pos, std::int32_t &value);
bool getInt64BE(const unsigned char *data, std::size_t size, int &pos, std::int64_t &value);
// The IEEE-754 bit pattern, most significant byte first.
bool getDoubleBE(const unsigned char *data, std::size_t size, int &pos, double &value);

// Write at pos into a vector the caller has sized and advance pos; false,
// with nothing written, when the value does not fit.
bool putInt32BE(std::vector<unsigned char> &out, int &pos, std::int32_t value);
bool putInt64BE(std::vector<unsigned char> &out, int &pos, std::int64_t value);
bool putDoubleBE(std::vector<unsigned char> &out, int &pos, double value);

// Standard alphabet, no padding characters.
void base64Encode(const unsigned char *data, std::size_t length, std::string &text);

} // namespace utils
