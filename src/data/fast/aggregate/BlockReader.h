#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace data {
namespace fast {

// A read cursor over a block of peer bytes. Every read checks the bytes that
// remain first; a read that does not fit returns false and moves nothing, so
// callers can drop the block instead of reading past its end.
class BlockReader
{
public:
    BlockReader(const unsigned char *begin, const unsigned char *end);

    const unsigned char *position() const { return m_pos; }
    const unsigned char *end() const { return m_end; }
    std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_pos); }

    bool readByte(unsigned char &value);
    // 32-bit integers in big-endian order when bigEndian is set, else little-endian.
    bool readInt32(bool bigEndian, std::int32_t &value);
    // Always the little-endian IEEE-754 bytes.
    bool readDouble(double &value);
    bool readBytes(std::size_t count, std::string &value);
    bool skip(std::size_t count);

private:
    const unsigned char *m_pos;
    const unsigned char *m_end;
};

// The writing side of the same layouts; they append to out.
void appendInt32(std::vector<unsigned char> &out, std::int32_t value, bool bigEndian);
void appendDouble(std::vector<unsigned char> &out, double value);

} // namespace fast
} // namespace data
