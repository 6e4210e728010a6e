#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxfuzz {

// Takes the parameters of a fuzz run off the front of its input. Once the
// input runs out every take yields zeros, so any input is a valid run.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size);

    std::size_t remaining() const { return m_size - m_pos; }

    std::uint8_t takeByte();
    std::uint16_t takeUint16BE();
    std::int32_t takeInt32BE();
    // Up to count bytes.
    std::vector<unsigned char> takeBytes(std::size_t count);
    // Everything not taken yet.
    std::vector<unsigned char> rest();

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos;
};

// Turns the loggers off: readers log every dropped input, which would only
// slow the runs down and bury the sanitizer reports.
void silenceLogging();

} // namespace kxfuzz
