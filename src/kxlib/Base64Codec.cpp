/*
 * Converts between bytes and base64 text by working on groups of three bytes and four characters.
 * The buffer functions do the work in storage the caller has sized, while the string functions
 * allocate a large enough buffer and call them. The pad character is handed through from the
 * caller, so encoder and decoder must be given the same one for the original length to come back.
 */
#include "kxlib/Base64Codec.h"

#include <cstring>
#include <vector>

namespace utils {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet are not refused; they count as 0 so that
// a damaged text still decodes to bytes of the right length.
unsigned sextet(char c)
{
    const int value = base64Value(c);
    return value < 0 ? 0u : unsigned(value);
}

// A pad with the high bit set is never recognised.
bool isPad(char c, char pad)
{
    return (static_cast<unsigned char>(pad) & 0x80) == 0 && c == pad;
}

} // namespace

char base64Char(unsigned value, char fallback)
{
    return value < 64 ? kAlphabet[value] : fallback;
}

// The ranges map to 0..25, 26..51 and 52..61 in the order of kAlphabet, so the two must change
// together; 'b' gives 27.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int base64EncodeBuffer(const unsigned char *input, char *output, int length, char pad)
{
    // Zero asks for the text's own length, so a caller with nothing to encode must still supply a
    // terminating zero byte.
    if (length == 0)
        length = int(std::strlen(reinterpret_cast<const char *>(input)));
    int out = 0;
    int i = 0;
    for (; i + 3 <= length; i += 3) {
        // The 24 bits are cut into four sextets: bytes 77, 97, 110 become 19, 22, 5, 46, written
        // as TWFu.
        const unsigned b0 = input[i];
        const unsigned b1 = input[i + 1];
        const unsigned b2 = input[i + 2];
        output[out++] = base64Char(b0 >> 2, pad);
        output[out++] = base64Char(((b0 & 3u) << 4) | (b1 >> 4), pad);
        output[out++] = base64Char(((b1 & 15u) << 2) | (b2 >> 6), pad);
        output[out++] = base64Char(b2 & 63u, pad);
    }
    const int rest = length - i;
    // One left-over byte fills two characters, its last two bits moved to the top of the second:
    // 77 gives TQ and two pads.
    if (rest == 1) {
        const unsigned b0 = input[i];
        output[out++] = base64Char(b0 >> 2, pad);
        output[out++] = base64Char((b0 & 3u) << 4, pad);
        output[out++] = pad;
        output[out++] = pad;
    } else if (rest == 2) {
        const unsigned b0 = input[i];
        const unsigned b1 = input[i + 1];
        output[out++] = base64Char(b0 >> 2, pad);
        output[out++] = base64Char(((b0 & 3u) << 4) | (b1 >> 4), pad);
        output[out++] = base64Char((b1 & 15u) << 2, pad);
        output[out++] = pad;
    }
    output[out] = '\0';
    return out;
}

int base64DecodeBuffer(unsigned char *output, int length, char pad, const char *input)
{
    if (length == 0)
        length = int(std::strlen(input));
    const int groups = length / 4;
    int out = 0;
    for (int g = 0; g < groups; ++g) {
        const char *group = input + 4 * g;
        const unsigned value = (sextet(group[0]) << 18) | (sextet(group[1]) << 12) | (sextet(group[2]) << 6)
            | sextet(group[3]);
        int bytes = 3;
        // Only the last group can yield fewer than three bytes. Its third character is tested
        // first, since a pad there means one byte whatever the fourth is.
        if (g == groups - 1) {
            if (isPad(group[2], pad))
                bytes = 1;
            else if (isPad(group[3], pad))
                bytes = 2;
        }
        output[out++] = static_cast<unsigned char>(value >> 16);
        if (bytes > 1)
            output[out++] = static_cast<unsigned char>(value >> 8);
        if (bytes > 2)
            output[out++] = static_cast<unsigned char>(value);
    }
    output[out] = 0;
    return out;
}

std::string base64EncodeText(const std::string &text, char pad)
{
    if (text.empty())
        return std::string();
    // The need is 4 * ceil(n / 3) + 1: for one byte that is 5, exactly 2 * 1 + 3, and longer texts
    // leave room to spare.
    std::vector<char> buffer(2 * text.size() + 3);
    const int written = base64EncodeBuffer(reinterpret_cast<const unsigned char *>(text.data()),
                                           buffer.data(), int(text.size()), pad);
    return std::string(buffer.data(), std::size_t(written));
}

std::string base64DecodeText(const std::string &text, char pad)
{
    if (text.empty())
        return std::string();
    // Three bytes per four characters and the closing zero always fit.
    std::vector<unsigned char> buffer(text.size() + 1);
    const int written = base64DecodeBuffer(buffer.data(), int(text.size()), pad, text.c_str());
    return std::string(reinterpret_cast<const char *>(buffer.data()), std::size_t(written));
}

} // namespace utils
