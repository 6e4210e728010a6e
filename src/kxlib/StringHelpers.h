#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

struct AddressEntry
{
    std::string host;
    std::uint16_t port = 0;
};

// Splits at every separator character; neighbours are not merged, so two
// separators in a row give an empty token, and an empty text one empty token.
std::vector<std::string> splitKeepingEmpty(const std::string &text, const std::string &separators);

// A copy with C tolower applied to every byte.
std::string toLowerString(const std::string &text);

// Splits "host:port" tokens at any of the separator characters. Tokens
// without a colon and ports outside 1..65535 are skipped; when nothing is
// left the list holds the single entry ("0.0.0.0", 0).
std::vector<AddressEntry> parseAddressList(const std::string &text, const std::string &separators);

// The first entry of parseAddressList(text, ",;").
void parseFirstAddress(std::string text, std::string &host, std::uint16_t &port);

} // namespace utils
