// The micro-blog server's answers: a frame body (header and payload) undone
// from its XOR and inflated, and the cursor readers of the blog payloads.
//
// Input: a mode byte, then
//   even mode: the frame body as the connection cuts it;
//   odd mode:  flags (bit 0: compress, bit 1: XOR), a 2-byte type and a
//              plain payload, which the target turns into a body the way the
//              server does, so the fuzzed bytes get past the XOR and the
//              inflation; what decodes must be that payload.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "kxlib/ZlibHelpers.h"
#include "net/BlogFrames.h"
#include "net/ByteStream.h"
#include "protocol/NetPackage.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace client2::net;

// Every reader in turn over the payload, until one refuses.
void walkPayload(const Bytes &payload, bool swap)
{
    const unsigned char *cursor = payload.data();
    const unsigned char *const end = payload.data() + payload.size();
    bool flag = false;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    float f = 0;
    double d = 0;
    std::uint64_t u64 = 0;
    std::string text;
    while (readBool(cursor, end, flag) && readInt16(cursor, end, u16, swap) && readInt32(cursor, end, u32, swap)
           && readStdString(cursor, end, text, swap) && readRaw32(cursor, end, f) && readRaw64(cursor, end, d)
           && readRaw64(cursor, end, u64)) {
    }
    if (cursor < payload.data() || cursor > end)
        std::abort();
}

void decodeBody(const Bytes &body)
{
    ::net::NetPackage package;
    if (decodeBlogAnswer(body.data(), body.size(), package))
        walkPayload(package.payload, (body.size() & 1) != 0);
}

void wrapAndDecode(kxfuzz::FuzzInput &input)
{
    const std::uint8_t flags = input.takeByte();
    ::net::NetPackage answer;
    answer.header.type = input.takeUint16BE();
    answer.header.service = kBlogService;
    const Bytes plain = input.rest();
    answer.payload = plain;
    if ((flags & 1) && !plain.empty()) {
        Bytes compressed;
        if (!utils::compressTail(plain, compressed, 0))
            return;
        answer.payload.swap(compressed);
        answer.header.compression = ::net::CompressionZlib;
    }
    if (flags & 2) {
        xorBlogPayload(answer.payload);
        answer.header.encryption = ::net::EncryptionClient;
    }
    const Bytes frame = answer.toVector();
    const Bytes body(frame.begin() + 4, frame.end());
    ::net::NetPackage back;
    if (!decodeBlogAnswer(body.data(), body.size(), back) || back.payload != plain
        || back.header.type != answer.header.type)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    if (input.takeByte() & 1)
        wrapAndDecode(input);
    else
        decodeBody(input.rest());
    return 0;
}
