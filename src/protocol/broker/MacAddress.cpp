/*
 * Turns the six bytes that platform::firstAdapterAddress supplies into fixed-width text.
 */
#include "protocol/broker/MacAddress.h"

#include <array>
#include <cstdio>

#include "platform/AdapterAddress.h"

namespace net {
namespace broker {

std::string formatMacAddress()
{
    std::array<unsigned char, 6> address {};
    if (!platform::firstAdapterAddress(address))
        return std::string();
    // Twelve digits and the terminating null; %02X keeps leading zeros, so byte 0x0A gives 0A.
    char text[13] = {};
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    return std::string(text);
}

} // namespace broker
} // namespace net
