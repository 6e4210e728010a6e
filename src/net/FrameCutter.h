#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace client2 {
namespace net {

// Cuts a TCP byte stream into frame bodies (header and payload, without the
// 4-byte big-endian length). Pure data: the connection feeds it every chunk
// it reads and hands each complete body on.
class FrameCutter
{
public:
    static constexpr std::size_t kInitialCapacity = 65536;
    // A body shorter than a header cannot be a frame.
    static constexpr std::uint32_t kMinFrameLength = 8;
    static constexpr std::uint32_t kMaxFrameLength = 0x3FFFFFF;

    enum class Status { Ok, InvalidLength };

    using Sink = std::function<void(std::vector<unsigned char> &body)>;

    explicit FrameCutter(std::size_t initialCapacity = kInitialCapacity);

    // Appends the chunk and hands every complete body to the sink, in order.
    // On an invalid length the bodies before it stay delivered, everything
    // else is dropped and InvalidLength is returned: framing is lost, so the
    // caller must not go on reading this stream.
    Status feed(const unsigned char *data, std::size_t size, const Sink &sink);

    // Forgets any partial frame, e.g. when the connection changes. Safe to call
    // from inside the sink: the running feed then stops at once.
    void reset()
    {
        m_used = 0;
        ++m_generation;
    }

    std::size_t pending() const { return m_used; }
    std::size_t capacity() const { return m_buffer.size(); }
    // The length field that made the last feed fail.
    std::uint32_t lastInvalidLength() const { return m_lastInvalidLength; }

private:
    std::vector<unsigned char> m_buffer;
    std::size_t m_used = 0;
    std::uint32_t m_lastInvalidLength = 0;
    std::uint64_t m_generation = 0;
};

} // namespace net
} // namespace client2
