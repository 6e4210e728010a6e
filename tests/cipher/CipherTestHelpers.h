/*
 * Converts between bytes and hexadecimal text, so tests can state binary data as strings.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace kxtest {

// Bytes of a hexadecimal text (either case, no separators).
inline std::vector<unsigned char> fromHex(const std::string &hex)
{
    std::vector<unsigned char> bytes;
    // An odd last digit is dropped: "ABC" gives the one byte AB.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

inline std::string toHex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Unsigned, so that bytes from 0x80 up cannot give a negative index.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace kxtest
