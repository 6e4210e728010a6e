#pragma once

#include <string>

namespace net {
namespace broker {

// The first network adapter's hardware address as 12 upper-case hexadecimal
// digits, or the empty text when it cannot be read. Any thread.
std::string formatMacAddress();

} // namespace broker
} // namespace net
