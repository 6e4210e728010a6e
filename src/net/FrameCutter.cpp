/*
 * Collects stream chunks in one buffer and passes each complete frame body to the sink. The loop
 * walks the buffer by offset, and the unfinished rest moves to the front once at the end.
 */
#include "net/FrameCutter.h"

#include <cstring>

namespace client2 {
namespace net {

FrameCutter::FrameCutter(std::size_t initialCapacity)
    : m_buffer(initialCapacity)
{
}

FrameCutter::Status FrameCutter::feed(const unsigned char *data, std::size_t size, const Sink &sink)
{
    if (size == 0)
        return Status::Ok;
    // Grow by twice the chunk so a stream of frames is not reallocated per read.
    if (m_buffer.size() < m_used + size)
        m_buffer.resize(m_buffer.size() + 2 * size);
    std::memcpy(m_buffer.data() + m_used, data, size);
    m_used += size;

    // A reset from inside the sink changes m_generation; offset then points into forgotten data,
    // so the loop must leave without moving anything.
    const std::uint64_t generation = m_generation;
    std::size_t offset = 0;
    while (m_used - offset > 3) {
        const unsigned char *head = m_buffer.data() + offset;
        const std::uint32_t length = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16)
            | (std::uint32_t(head[2]) << 8) | std::uint32_t(head[3]);
        if (length < kMinFrameLength || length > kMaxFrameLength) {
            m_lastInvalidLength = length;
            m_used = 0;
            return Status::InvalidLength;
        }
        // The length does not count its own four bytes: a length of 8 needs 12 bytes in the
        // buffer.
        if (m_used - offset < std::size_t(length) + 4)
            break;
        // A copy, so the sink may keep or alter it.
        std::vector<unsigned char> body(head + 4, head + 4 + length);
        offset += 4 + std::size_t(length);
        sink(body);
        if (generation != m_generation)
            return Status::Ok;
    }
    if (offset > 0) {
        const std::size_t rest = m_used - offset;
        if (rest > 0)
            std::memmove(m_buffer.data(), m_buffer.data() + offset, rest);
        m_used = rest;
    }
    return Status::Ok;
}

} // namespace net
} // namespace client2
