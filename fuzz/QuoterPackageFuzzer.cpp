// Packages as the quote client receives them: a stream cut into frames by
// the connection's frame cutter, then the client's own checksum, cipher and
// decompression rules and the reader of every package type it handles,
// pushed packages included (net::quoter::readPackage, which the client
// runs on every frame).
//
// Input: a mode byte, then
//   even mode: the received stream, fed to the frame cutter in chunks of
//              (mode / 2) bytes (0: all at once);
//   odd mode:  flags, a 2-byte type and a plain payload, which the target
//              frames itself (compressed, enciphered, with a broken or a
//              zero checksum as the flags say) so the fuzzed bytes reach the
//              package readers behind every step.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FuzzInput.h"
#include "RecordTemplates.h"
#include "cipher/AESCrypt.h"
#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/ZlibHelpers.h"
#include "net/FrameCutter.h"
#include "protocol/BytePrimitives.h"
#include "protocol/Crc16.h"
#include "protocol/KickOutResponse.h"
#include "protocol/NetPackage.h"
#include "protocol/QuoterPackageReader.h"

namespace {

using Bytes = std::vector<unsigned char>;

enum WrapFlag : std::uint8_t {
    WrapCompress = 0x01,
    WrapAes = 0x02,
    WrapBrokenChecksum = 0x04,
    WrapZeroChecksum = 0x08,
};

// Each call the reader makes, written back in the payload's own form: what
// was read must be the front of the plain payload, byte for byte.
class WritingHandler : public net::IQuoterPackageHandler
{
public:
    void onLoginAnswer(std::int32_t result) override
    {
        ++calls;
        login = result;
    }
    void onKickout(std::int32_t code, const std::string &text) override
    {
        ++calls;
        net::protocal::KickOutResponse(code, text).write(written, 0);
    }
    void onHistory(std::int32_t requestId, Bytes &block) override
    {
        ++calls;
        int32(requestId);
        bytes(block);
    }
    void onRealtimeDaily(const std::string &market, std::int32_t meta, std::int32_t field,
                         Bytes &block) override
    {
        ++calls;
        text(market);
        int32(meta);
        int32(field);
        bytes(block);
    }
    void onRealtimeStockly(const std::string &market, const std::string &code, std::int32_t meta,
                           std::vector<std::int32_t> &fields, Bytes &block) override
    {
        ++calls;
        text(market);
        text(code);
        int32(meta);
        int32(static_cast<std::int32_t>(fields.size()));
        for (const std::int32_t field : fields)
            int32(field);
        bytes(block);
    }
    void onMarketStatus(const std::string &, std::int32_t, std::int32_t) override { ++calls; }
    void onMonitorMsg(const monitor::MonitorMsg &msg) override
    {
        ++calls;
        // The message parsed from its own text is the same message.
        monitor::MonitorMsg again;
        again.parseFields(msg.toText());
        if (again.toText() != msg.toText())
            std::abort();
    }
    void onECommerceText(const std::string &value) override
    {
        ++calls;
        written.assign(value.begin(), value.end());
    }

    int calls = 0;
    std::int32_t login = 0;
    Bytes written;

private:
    void int32(std::int32_t value)
    {
        const std::size_t at = written.size();
        written.resize(at + 4);
        net::writeInt32BE(written, static_cast<int>(at), static_cast<std::uint32_t>(value));
    }
    void text(const std::string &value)
    {
        int32(static_cast<std::int32_t>(value.size()));
        written.insert(written.end(), value.begin(), value.end());
    }
    void bytes(const Bytes &value)
    {
        int32(static_cast<std::int32_t>(value.size()));
        written.insert(written.end(), value.begin(), value.end());
    }
};

// Reads the frame body as the client does, then checks what came of it
// against the frame's payload taken apart on its own.
void readFrame(const Bytes &body)
{
    WritingHandler handler;
    net::quoter::readPackage(body, handler);
    if (handler.calls > 1)
        std::abort();

    net::PackageHeader header;
    Bytes payload;
    const net::quoter::FrameState state = net::quoter::unwrapFrame(body, header, payload);
    if (state != net::quoter::FrameState::Read) {
        // Only a login answer that does not decipher or inflate is told.
        const bool told = state == net::quoter::FrameState::Unreadable && header.type == 0x1001;
        if (handler.calls != (told ? 1 : 0) || (told && handler.login != net::quoter::kUnreadableLoginAnswer))
            std::abort();
        return;
    }
    if (handler.written.size() > payload.size()
        || !std::equal(handler.written.begin(), handler.written.end(), payload.begin()))
        std::abort();
}

void cutStream(std::size_t chunk, const Bytes &stream)
{
    client2::net::FrameCutter cutter(64);
    const client2::net::FrameCutter::Sink sink = [](Bytes &body) { readFrame(body); };
    if (chunk == 0)
        chunk = stream.size();
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - pos);
        if (cutter.feed(stream.data() + pos, n, sink) != client2::net::FrameCutter::Status::Ok)
            return; // framing lost: the connection would be dropped
    }
}

void wrapAndRead(kxfuzz::FuzzInput &input)
{
    const std::uint8_t flags = input.takeByte();
    net::NetPackage package;
    package.header.type = input.takeUint16BE();
    package.payload = input.rest();
    if (flags & WrapCompress) {
        Bytes compressed;
        if (utils::compressWithMarker(package.payload, compressed)) {
            package.payload.swap(compressed);
            package.header.compression = net::CompressionZlib;
        }
    }
    if ((flags & WrapAes) && !package.payload.empty()) {
        Bytes cipherText
            = net::tool::aesEncrypt(package.payload.data(), static_cast<int>(package.payload.size()));
        if (!cipherText.empty()) {
            package.payload.swap(cipherText);
            package.header.encryption = net::EncryptionClient;
        }
    }
    package.header.checksum = net::crc16(package.payload);
    if (flags & WrapBrokenChecksum)
        package.header.checksum ^= 0x5A5A;
    if (flags & WrapZeroChecksum)
        package.header.checksum = 0;
    const Bytes whole = package.toVector();
    readFrame(Bytes(whole.begin() + 4, whole.end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    // Market-status blocks are read with the installed definitions.
    auto parser = boost::make_shared<data::fast::XmlTemplateParser>();
    if (!parser->parse(kxfuzz::kRecordTemplates))
        std::abort();
    initIncrementalCompressor(parser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    if (mode & 1)
        wrapAndRead(input);
    else
        cutStream(mode >> 1, input.rest());
    return 0;
}
