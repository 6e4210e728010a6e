/*
 * Splits and lowers text and reads address lists. The address functions build on the splitter: a
 * list is cut into tokens, each token is cut at its colons, and the first-address function takes
 * the front of the resulting list.
 */
#include "kxlib/StringHelpers.h"

#include <cctype>
#include <cstdlib>

#include <boost/algorithm/string/trim.hpp>

namespace utils {

std::vector<std::string> splitKeepingEmpty(const std::string &text, const std::string &separators)
{
    std::vector<std::string> tokens;
    std::string::size_type begin = 0;
    while (true) {
        // The separators are a set of single characters, not one string: "a,;b" with ",;" gives
        // "a", "" and "b".
        const std::string::size_type end = text.find_first_of(separators, begin);
        if (end == std::string::npos) {
            tokens.push_back(text.substr(begin));
            return tokens;
        }
        tokens.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string toLowerString(const std::string &text)
{
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be.
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::vector<AddressEntry> parseAddressList(const std::string &text, const std::string &separators)
{
    std::vector<AddressEntry> entries;
    for (const std::string &token : splitKeepingEmpty(text, separators)) {
        const std::vector<std::string> parts = splitKeepingEmpty(token, ":");
        if (parts.size() < 2)
            continue;
        // A port that does not fit 16 bits would silently name another port.
        const long port = std::atol(parts[1].c_str());
        // atol gives 0 for text that does not start with a number, so the lower bound also drops
        // "host:".
        if (port < 1 || port > 65535)
            continue;
        AddressEntry entry;
        entry.host = boost::algorithm::trim_copy(parts[0]);
        entry.port = static_cast<std::uint16_t>(port);
        entries.push_back(entry);
    }
    // Keeps the list from being empty, which parseFirstAddress relies on when it calls front().
    if (entries.empty())
        entries.push_back(AddressEntry{"0.0.0.0", 0});
    return entries;
}

void parseFirstAddress(std::string text, std::string &host, std::uint16_t &port)
{
    const std::vector<AddressEntry> entries = parseAddressList(text, ",;");
    host = entries.front().host;
    port = entries.front().port;
}

} // namespace utils
