#pragma once

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

// Byte vectors written as hex text in the tests.
namespace kxtest {

// Bytes of a hex text ("00 0A ff"): either case, white space between the
// digits ignored. Anything else, or an odd digit count, throws: a mistyped
// golden value must fail its test, not shorten it.
inline std::vector<unsigned char> fromHex(const std::string &hex)
{
    std::vector<unsigned char> out;
    int high = -1;
    for (const char c : hex) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u))
            continue;
        if (!std::isxdigit(u))
            throw std::invalid_argument("not a hex digit: " + hex);
        const int digit = std::isdigit(u) ? u - '0' : std::toupper(u) - 'A' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<unsigned char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits: " + hex);
    return out;
}

// Upper-case digits, no separators.
inline std::string toHex(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

inline std::string toHex(const std::vector<unsigned char> &bytes)
{
    return toHex(bytes.data(), bytes.size());
}

inline std::string toHex(const std::string &bytes)
{
    return toHex(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

inline std::vector<unsigned char> bytesOf(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

} // namespace kxtest
