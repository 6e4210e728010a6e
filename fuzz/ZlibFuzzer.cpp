// The marker and sized-block decompressors that every compressed payload
// passes through.
//
// Input: a selector byte (low 3 bits: which reader; high bits: the prefix
// length of the tail readers), then the bytes handed to that reader.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "kxlib/ZlibHelpers.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What came out of a decompressor compresses and comes back unchanged.
void checkRoundTrip(const Bytes &plain)
{
    if (plain.empty())
        return;
    Bytes packed;
    if (!utils::compressWithMarker(plain, packed))
        std::abort();
    Bytes back;
    if (!utils::decompressWithMarker(packed, back) || back != plain)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t selector = input.takeByte();
    const std::size_t prefix = selector >> 3;
    const Bytes bytes = input.rest();
    Bytes out = {0xEE};

    switch (selector & 7) {
    case 0:
        if (utils::decompressWithMarker(bytes, out))
            checkRoundTrip(out);
        break;
    case 1:
        utils::decompressBufferWithMarker(bytes.data(), bytes.size(), out);
        break;
    case 2:
        if (utils::uncompressTail(out, bytes, prefix) && out.size() < prefix)
            std::abort();
        break;
    case 3:
        if (utils::unzipAfterPrefix(out, bytes.data(), bytes.size(), prefix) && out.size() < prefix)
            std::abort();
        break;
    default: {
        // Blocks follow each other; read them until one fails.
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t available = bytes.size() - pos;
            if (!utils::unpackSizedBlock(out, bytes.data() + pos, available))
                break;
            if (available < 5 || available > bytes.size() - pos || out.size() < 5)
                std::abort();
            pos += available;
        }
        break;
    }
    }
    return 0;
}
