// The monitor command message: "key=value|...|$" text from the quote
// server, parsed whole or taken message by message off a receive buffer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/MonitorMsg.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    MonitorMsg whole;
    whole.fromBytes(bytes);
    checkStable(whole);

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
