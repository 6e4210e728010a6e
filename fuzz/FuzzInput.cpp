/*
 * Hands out integers and byte runs from a buffer it does not own, advancing one shared position,
 * so the order of takes decides which bytes each gets. The logging switch below is separate from
 * that state.
 */
#include "FuzzInput.h"

#include <algorithm>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace kxfuzz {

FuzzInput::FuzzInput(const std::uint8_t *data, std::size_t size)
    : m_data(data)
    , m_size(size)
    , m_pos(0)
{
}

std::uint8_t FuzzInput::takeByte()
{
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

std::uint16_t FuzzInput::takeUint16BE()
{
    // Taken in its own statement because the operands of | have no fixed order: bytes 12 34 must
    // give 0x1234.
    const std::uint16_t high = takeByte();
    return static_cast<std::uint16_t>((high << 8) | takeByte());
}

std::int32_t FuzzInput::takeInt32BE()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | takeByte();
    return static_cast<std::int32_t>(value);
}

std::vector<unsigned char> FuzzInput::takeBytes(std::size_t count)
{
    // Clamping keeps m_pos within m_size, so remaining() cannot wrap around.
    const std::size_t n = std::min(count, remaining());
    std::vector<unsigned char> bytes(m_data + m_pos, m_data + m_pos + n);
    m_pos += n;
    return bytes;
}

std::vector<unsigned char> FuzzInput::rest()
{
    return takeBytes(remaining());
}

void silenceLogging()
{
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getOff());
}

} // namespace kxfuzz
