/*
 * Converts between hex text, plain text and byte vectors, so tests can state binary data readably.
 */
#pragma once

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

// Byte vectors written as hex text in the tests ("00 0A ff", blanks ignored).
namespace testhex {

inline std::vector<unsigned char> bytes(const std::string &hex)
{
    std::vector<unsigned char> out;
    std::string digits;
    for (char c : hex) {
        // isspace is undefined for negative values, which a plain char may hold, hence the cast.
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    }
    // Checked after the blanks are gone, so "0 0" counts as one byte.
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("odd number of hex digits");
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string hex(const std::vector<unsigned char> &data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : data) {
        // High half first: 0x3F gives "3F".
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

inline std::vector<unsigned char> bytesOf(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

} // namespace testhex
