/*
 * Stores a text as its byte count followed by its raw bytes, with the count going through the
 * 64-bit stop-bit integer functions. Both directions return the total of prefix and text bytes.
 */
#include "data/fast/StopBitString.h"

#include <cstdint>

#include "data/fast/StopBitInteger.h"

namespace data {
namespace fast {

int getStopBitString(const unsigned char *data, std::size_t size, int &pos, std::string &text)
{
    const int before = pos;
    std::int64_t length = 0;
    if (readStopBitInt64(data, size, pos, length) == 0)
        return 0;
    const std::size_t left = size - static_cast<std::size_t>(pos);
    // The sign is tested before the cast, since a negative length would turn into a huge unsigned
    // one. A length of 0 also skips the assignment, so an empty text read into a filled string
    // leaves the old content there.
    if (length > 0 && length < (std::int64_t(1) << 32) && static_cast<std::uint64_t>(length) <= left) {
        text.assign(reinterpret_cast<const char *>(data + pos), static_cast<std::size_t>(length));
        pos += static_cast<int>(length);
    }
    return pos - before;
}

int getStopBitString(const std::vector<unsigned char> &in, int &pos, std::string &text)
{
    return getStopBitString(in.data(), in.size(), pos, text);
}

int putStopBitString(std::vector<unsigned char> &out, const std::string &text)
{
    const int prefix = writeStopBitInt64(out, static_cast<std::int64_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return prefix + static_cast<int>(text.size());
}

} // namespace fast
} // namespace data
