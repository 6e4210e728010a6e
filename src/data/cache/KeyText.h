#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace client2 {
namespace data {

// Room for a 32-bit number in decimal, its sign included.
constexpr std::size_t kKeyNumberDigits = 11;

// Appends "-" and the number in decimal, as the store's row keys join their
// fields.
inline void appendKeyNumber(std::string &text, std::int32_t number)
{
    char digits[kKeyNumberDigits + 1];
    digits[0] = '-';
    const std::to_chars_result end = std::to_chars(digits + 1, digits + sizeof digits, number);
    text.append(digits, end.ptr);
}

} // namespace data
} // namespace client2
