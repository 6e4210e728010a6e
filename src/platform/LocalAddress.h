#pragma once

#include <string>

namespace platform {

// The host's own name (gethostname into a 128-byte buffer); empty when it
// cannot be read.
std::string localHostName();

// Stand-in for gethostbyname + inet_ntoa: the first IPv4 address of a host
// name through getaddrinfo, as dotted text; empty when the name has none or
// does not resolve.
std::string firstIPv4Address(const std::string &hostName);

} // namespace platform
