// The monitor command message: "key=value|...|$" text from the quote
// server, parsed whole or taken message by message off a receive buffer,
// and the base64 its values carry.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kxlib/Base64Codec.h"
#include "kxlib/MonitorMsg.h"

namespace {

using monitor::MonitorMsg;

// What was parsed writes a text that parses to the same entries.
void checkStable(const MonitorMsg &message)
{
    MonitorMsg again;
    again.parseFields(message.toText());
    if (again.toText() != message.toText() || again.keys() != message.keys())
        std::abort();
    again.command();
    again.content();
}

// Every value decoded as base64 with both pad characters, into a buffer of
// exactly the documented size; what decodes encodes and decodes again to
// the same bytes.
void decodeValues(const MonitorMsg &message)
{
    for (int key : message.keys()) {
        std::string value;
        message.getValue(key, value);
        for (char pad : {'=', '@'}) {
            std::vector<unsigned char> out(value.size() * 3 / 4 + 1);
            const int n = utils::base64DecodeBuffer(out.data(), static_cast<int>(value.size()), pad, value.c_str());
            if (n < 0 || static_cast<std::size_t>(n) >= out.size())
                std::abort();
            const std::string once = utils::base64DecodeText(value, pad);
            if (utils::base64DecodeText(utils::base64EncodeText(once, pad), pad) != once)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    MonitorMsg whole;
    whole.fromBytes(bytes);
    checkStable(whole);
    decodeValues(whole);

    std::string buffer;
    MonitorMsg::appendToBuffer(bytes, buffer, false);
    MonitorMsg message;
    while (!buffer.empty()) {
        const std::size_t before = buffer.size();
        if (!message.takeFromBuffer(buffer) || buffer.size() >= before)
            std::abort();
        checkStable(message);
    }
    if (message.takeFromBuffer(buffer) || !message.keys().empty())
        std::abort();
    return 0;
}
