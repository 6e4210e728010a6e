#include "kxlib/ZlibHelpers.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace utils {

const std::string zipMarker = "ZiPeDiT";
const std::size_t zipMarkerLength = zipMarker.size();

namespace {

// Inflates one zlib stream behind offset bytes of the output in a single
// pass: it starts with the given room and, whenever the room is used up,
// doubles it and goes on where it stopped, never beyond maxOutput. Returns
// Z_OK with the inflated length, Z_BUF_ERROR when the stream would pass the
// cap, or zlib's error for a broken or cut stream (as uncompress reports
// them: bytes after the stream's end are not read).
// One inflate state per thread, reset for every stream: the state and its
// 32 KiB window are allocated once rather than for every payload.
class ThreadInflater
{
public:
    ~ThreadInflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    // A state ready for a new stream, or null when zlib has no memory.
    z_stream *fresh()
    {
        if (m_ready)
            return inflateReset(&m_stream) == Z_OK ? &m_stream : nullptr;
        m_stream = z_stream {};
        m_ready = inflateInit(&m_stream) == Z_OK;
        return m_ready ? &m_stream : nullptr;
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

int inflateBehind(std::vector<unsigned char> &output, std::size_t offset, const unsigned char *source,
                  std::size_t sourceLength, std::size_t room, std::size_t maxOutput, std::size_t &produced)
{
    thread_local ThreadInflater inflater;
    z_stream *state = inflater.fresh();
    if (!state)
        return Z_MEM_ERROR;
    z_stream &stream = *state;
    room = std::min(std::max<std::size_t>(room, 1), maxOutput);
    output.resize(offset + room);
    stream.next_in = const_cast<unsigned char *>(source);
    stream.avail_in = static_cast<uInt>(sourceLength);
    std::size_t done = 0;
    int rc = Z_OK;
    while (true) {
        stream.next_out = output.data() + offset + done;
        stream.avail_out = static_cast<uInt>(room - done);
        // Z_FINISH: a stream that fits ends without filling the window; one
        // that does not goes on as if Z_NO_FLUSH had been asked for.
        rc = inflate(&stream, Z_FINISH);
        done = room - stream.avail_out;
        if (rc == Z_STREAM_END) {
            rc = Z_OK;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            if (rc == Z_NEED_DICT)
                rc = Z_DATA_ERROR;
            break;
        }
        if (stream.avail_out != 0) {
            // Room is left, so the input ran out before the stream ended.
            rc = Z_DATA_ERROR;
            break;
        }
        if (room >= maxOutput) {
            // Full at the cap: allowed only when nothing but the stream's end follows.
            unsigned char probe = 0;
            stream.next_out = &probe;
            stream.avail_out = 1;
            rc = inflate(&stream, Z_FINISH);
            rc = rc == Z_STREAM_END && stream.avail_out == 1 ? Z_OK : Z_BUF_ERROR;
            break;
        }
        room = room > maxOutput / 2 ? maxOutput : room * 2;
        output.resize(offset + room);
    }
    produced = done;
    return rc;
}

} // namespace

bool compressWithMarker(const std::vector<unsigned char> &input, std::vector<unsigned char> &output)
{
    return compressBufferWithMarker(input.data(), input.size(), output);
}

bool compressBufferWithMarker(const unsigned char *data, std::size_t length,
                              std::vector<unsigned char> &output)
{
    if (length == 0)
        return false;
    const std::size_t room = 2 * length + 16;
    output.resize(zipMarkerLength + room);
    uLongf destLength = static_cast<uLongf>(room);
    if (compress(output.data() + zipMarkerLength, &destLength, data, static_cast<uLong>(length)) != Z_OK) {
        output.assign(data, data + length);
        return false;
    }
    output.resize(zipMarkerLength + destLength);
    std::memcpy(output.data(), zipMarker.data(), zipMarkerLength);
    return true;
}

bool decompressWithMarker(const std::vector<unsigned char> &input, std::vector<unsigned char> &output,
                          std::size_t maxOutput)
{
    return decompressBufferWithMarker(input.data(), input.size(), output, maxOutput);
}

bool decompressBufferWithMarker(const unsigned char *data, std::size_t length,
                                std::vector<unsigned char> &output, std::size_t maxOutput)
{
    if (length == 0)
        return false;
    if (length < zipMarkerLength || std::memcmp(data, zipMarker.data(), zipMarkerLength) != 0) {
        output.assign(data, data + length);
        return true;
    }
    std::size_t produced = 0;
    if (inflateBehind(output, 0, data + zipMarkerLength, length - zipMarkerLength, 10 * length, maxOutput,
                      produced)
        != Z_OK) {
        output.assign(data + zipMarkerLength, data + length);
        return false;
    }
    output.resize(produced);
    return true;
}

bool compressTail(const std::vector<unsigned char> &input, std::vector<unsigned char> &output,
                  std::size_t prefixLength)
{
    const std::size_t length = input.size();
    if (length == 0)
        return false;
    const std::size_t room = length + 16;
    output.resize(prefixLength + room);
    uLongf destLength = static_cast<uLongf>(room);
    if (compress(output.data() + prefixLength, &destLength, input.data(), static_cast<uLong>(length))
        != Z_OK) {
        output.resize(prefixLength + length);
        std::memcpy(output.data() + prefixLength, input.data(), length);
        return false;
    }
    output.resize(prefixLength + destLength);
    return true;
}

bool uncompressTail(std::vector<unsigned char> &output, const std::vector<unsigned char> &input,
                    std::size_t prefixLength, std::size_t maxOutput)
{
    const std::size_t length = input.size();
    if (length == 0)
        return false;
    std::size_t produced = 0;
    if (prefixLength > length
        || inflateBehind(output, prefixLength, input.data() + prefixLength, length - prefixLength,
                         10 * length, maxOutput, produced)
            != Z_OK) {
        output = input;
        return false;
    }
    output.resize(prefixLength + produced);
    std::copy(input.begin(), input.begin() + prefixLength, output.begin());
    return true;
}

bool zipAfterPrefix(std::vector<unsigned char> &output, const unsigned char *data, std::size_t length,
                    std::size_t prefixLength)
{
    output.resize(prefixLength + length);
    uLongf destLength = static_cast<uLongf>(length);
    if (compress(output.data() + prefixLength, &destLength, data, static_cast<uLong>(length)) != Z_OK)
        return false;
    output.resize(prefixLength + destLength);
    return true;
}

bool unzipAfterPrefix(std::vector<unsigned char> &output, const unsigned char *data, std::size_t totalLength,
                      std::size_t prefixLength, std::size_t maxOutput)
{
    std::size_t produced = 0;
    if (totalLength < prefixLength
        || inflateBehind(output, prefixLength, data + prefixLength, totalLength - prefixLength,
                         10 * totalLength, maxOutput, produced)
            != Z_OK) {
        output.clear();
        return false;
    }
    output.resize(prefixLength + produced);
    std::copy(data, data + prefixLength, output.begin());
    return true;
}

bool packSizedBlock(std::vector<unsigned char> &output, const unsigned char *data, std::size_t length)
{
    // 512 bytes and less always stay raw.
    unsigned char flag = 0;
    if (length > 512 && zipAfterPrefix(output, data, length, 5))
        flag = 1;
    if (!flag) {
        output.resize(length + 5);
        if (length)
            std::memcpy(output.data() + 5, data, length);
    }
    const std::uint32_t total = static_cast<std::uint32_t>(output.size());
    output[0] = static_cast<unsigned char>(total >> 24);
    output[1] = static_cast<unsigned char>(total >> 16);
    output[2] = static_cast<unsigned char>(total >> 8);
    output[3] = static_cast<unsigned char>(total);
    output[4] = flag;
    return true;
}

bool unpackSizedBlock(std::vector<unsigned char> &output, const unsigned char *data, std::size_t &available,
                      std::size_t maxOutput)
{
    if (available < 5) {
        output.clear();
        return false;
    }
    const std::size_t total = (std::size_t(data[0]) << 24) | (std::size_t(data[1]) << 16)
        | (std::size_t(data[2]) << 8) | std::size_t(data[3]);
    // The head counts itself, and a block never reaches past what we hold.
    if (total < 5 || total > available) {
        output.clear();
        return false;
    }
    if (data[4] != 0) {
        if (!unzipAfterPrefix(output, data, total, 5, maxOutput))
            return false;
    } else {
        output.assign(data, data + total);
    }
    available = total;
    return true;
}

} // namespace utils
