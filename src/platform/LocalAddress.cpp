/*
 * Reads the machine's own name and turns a host name into dotted IPv4 text. A failure in either
 * gives an empty string, and an empty name gives an empty address, so one result can be passed to
 * the other unchecked. The lookup may wait for a name server and blocks the caller meanwhile.
 */
#include "platform/LocalAddress.h"

#include <array>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::string localHostName()
{
    std::array<char, 128> buffer {};
    if (::gethostname(buffer.data(), buffer.size()) != 0)
        return std::string();
    // gethostname need not terminate a truncated name.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

std::string firstIPv4Address(const std::string &hostName)
{
    if (hostName.empty())
        return std::string();
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *results = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &results) != 0 || !results)
        return std::string();
    std::string text;
    for (const addrinfo *entry = results; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        std::array<char, INET_ADDRSTRLEN> dotted {};
        if (::inet_ntop(AF_INET, &address->sin_addr, dotted.data(), dotted.size())) {
            text = dotted.data();
            break;
        }
    }
    ::freeaddrinfo(results);
    return text;
}

} // namespace platform
