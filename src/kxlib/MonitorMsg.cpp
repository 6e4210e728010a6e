/*
 * Converts between a map of integer keys and the text form of a message. The setters and
 * parseFields fill the map, and toText walks it to write the message. On the receiving side,
 * appendToBuffer gathers what arrives in a buffer that the caller owns, and each takeFromBuffer
 * call cuts one message off its front and parses it in place of the former entries.
 */
#include "kxlib/MonitorMsg.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace monitor {

namespace {

// A whole decimal integer, optionally signed, nothing else; 0 otherwise
// (which is also "no key").
int parseWholeInteger(const std::string &text)
{
    // strtol alone would accept leading blanks and trailing text, so the characters are checked
    // first: "-5" gives -5, while "12a", " 12" and a lone "-" give 0.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9')
            return 0;
    }
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The comparison with the int limits matters where long is wider than int; the cast below
    // would otherwise change the value.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

} // namespace

MonitorMsg::MonitorMsg() = default;

void MonitorMsg::setCommand(int command)
{
    m_values[KeyCommand] = std::to_string(command);
}

int MonitorMsg::command() const
{
    const auto found = m_values.find(KeyCommand);
    return found == m_values.end() ? 0 : parseWholeInteger(found->second);
}

void MonitorMsg::setContent(const std::string &content)
{
    m_values[KeyContent] = content;
}

std::string MonitorMsg::content() const
{
    const auto found = m_values.find(KeyContent);
    return found == m_values.end() ? std::string() : found->second;
}

void MonitorMsg::setValue(int key, const std::string &value)
{
    m_values[key] = value;
}

void MonitorMsg::replaceValue(int key, const std::string &value)
{
    const auto found = m_values.find(key);
    if (found != m_values.end())
        found->second = value;
}

bool MonitorMsg::getValue(int key, std::string &value) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return false;
    value = found->second;
    return true;
}

std::vector<int> MonitorMsg::keys() const
{
    std::vector<int> result;
    result.reserve(m_values.size());
    for (const auto &entry : m_values)
        result.push_back(entry.first);
    return result;
}

std::string MonitorMsg::toText() const
{
    // With 2 = "1" and 9 = "ab" the result is "2=1|9=ab|$"; an empty map gives just "$".
    std::string text;
    for (const auto &entry : m_values) {
        text += std::to_string(entry.first);
        text += '=';
        text += entry.second;
        text += '|';
    }
    text += '$';
    return text;
}

void MonitorMsg::toBytes(std::vector<unsigned char> &bytes) const
{
    const std::string text = toText();
    bytes.assign(text.begin(), text.end());
}

void MonitorMsg::parseFields(const std::string &text)
{
    m_values.clear();
    std::size_t start = 0;
    int key = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            key = parseWholeInteger(text.substr(start, i - start));
            start = i + 1;
        } else if (c == '|' || c == '$') {
            // Key 0 marks a segment without a usable key. A repeated key keeps its last text:
            // "2=1|2=7|$" leaves 7.
            if (key != 0)
                m_values[key] = text.substr(start, i - start);
            key = 0;
            start = i + 1;
        }
    }
    // A last segment that no delimiter closes still counts: "2=5" stores "5" under key 2.
    if (key != 0)
        m_values[key] = text.substr(start);
}

void MonitorMsg::fromBytes(const std::vector<unsigned char> &bytes)
{
    parseFields(std::string(bytes.begin(), bytes.end()));
}

bool MonitorMsg::takeFromBuffer(std::string &buffer)
{
    m_values.clear();
    if (buffer.empty())
        return false;
    const std::string::size_type end = buffer.find('$');
    if (end == std::string::npos) {
        parseFields(buffer);
        buffer.clear();
    } else {
        // The cut includes the "$", so the next call starts at the following message: "2=1|$2=3|$"
        // leaves "2=3|$" in the buffer.
        parseFields(buffer.substr(0, end + 1));
        buffer.erase(0, end + 1);
    }
    return true;
}

void MonitorMsg::appendToBuffer(const std::vector<unsigned char> &bytes, std::string &buffer, bool replace)
{
    if (replace)
        buffer.assign(bytes.begin(), bytes.end());
    else
        buffer.append(bytes.begin(), bytes.end());
}

void MonitorMsg::appendToBuffer(const std::string &text, std::string &buffer, bool replace)
{
    if (replace)
        buffer = text;
    else
        buffer += text;
}

} // namespace monitor
