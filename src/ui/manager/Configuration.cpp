/*
 * Parses ini-like text into a map of sections, each a map of keys to values, and answers reads and
 * changes from that map. load reads the whole file before it replaces the map, and setValue
 * changes only memory, so a change reaches the disk only with save. Names are normalised when
 * parsed and when set, which is what lets getValue find them in any letter case. A recursive mutex
 * guards the map, because getIntValue calls getValue while holding it.
 */
#include "ui/manager/Configuration.h"

#include <cstdio>

#include <boost/lexical_cast.hpp>

#include <QByteArray>
#include <QFile>

#include "kxlib/KxLogger.h"
#include "kxlib/WholeFile.h"

namespace utils {

namespace {

constexpr std::size_t kReadBlock = 1024;

// Spelled out instead of using isspace, whose answer depends on the locale and which is undefined
// for negative char values, as bytes above 127 can be.
bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// For a text of blanks only, begin runs up to end, the second loop does nothing and the result is
// empty.
std::string trimmed(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isAsciiBlank(text[begin]))
        ++begin;
    while (end > begin && isAsciiBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string lowered(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string nameOf(const std::string &text)
{
    return lowered(trimmed(text));
}

} // namespace

Configuration::Configuration(const std::string &path)
    : m_path(path)
{
}

Configuration::~Configuration() = default;

std::map<std::string, std::map<std::string, std::string>> Configuration::parse(const std::string &input)
{
    std::string text = input;
    // Makes a lone carriage return end a line too. A CR LF pair then yields an extra empty line,
    // which the length test below drops.
    for (char &c : text) {
        if (c == '\r')
            c = '\n';
    }
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string section;
    std::size_t start = 0;
    // The bound is inclusive so that the text after the last line break is handled too; at the
    // end, end is text.size() and start becomes one more, which stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        // The shortest lines that mean anything have two characters, such as "a=" or "[]". The
        // tests look at the untrimmed line, so a '#' or '[' counts only in the first column.
        if (line.size() < 2 || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = nameOf(line.substr(1, line.size() - 2));
            // A section whose header comes again keeps only the later keys.
            sections[section].clear();
            continue;
        }
        // Only the first '=' splits, so "a=b=c" gives key a with value "b=c". Lines without '=' or
        // with nothing before it are ignored.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        // Keys ahead of the first header land in the section with the empty name, which serialize
        // writes as "[]" and parse reads back the same way. A repeated key keeps its last value.
        sections[section][nameOf(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return sections;
}

std::string
Configuration::serialize(const std::map<std::string, std::map<std::string, std::string>> &sections)
{
    std::string text;
    // The maps are sorted, so sections and keys come out in byte order, not in the order of the
    // file that was loaded.
    for (const auto &section : sections) {
        text += "[" + section.first + "]\n";
        for (const auto &entry : section.second)
            text += entry.first + "=" + entry.second + "\n";
    }
    return text;
}

bool Configuration::load()
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    FILE *file = std::fopen(m_path.c_str(), "r");
    if (!file)
        return false;
    std::string text;
    char block[kReadBlock];
    for (;;) {
        const std::size_t count = std::fread(block, 1, sizeof block, file);
        text.append(block, count);
        // A full block means there may be more; a short one means the end or an error, which
        // ferror tells apart. A file of 2500 bytes arrives as 1024, 1024 and 452.
        if (count == sizeof block)
            continue;
        if (std::ferror(file)) {
            std::fclose(file);
            return false;
        }
        break;
    }
    std::fclose(file);
    m_sections = parse(text);
    return true;
}

bool Configuration::save()
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    // The lock stays held through the write, so other threads' calls on this object wait until the
    // disk is done.
    const std::string text = serialize(m_sections);
    client2::kxlib::FileWriteError error;
    if (client2::kxlib::writeWholeFile(QFile::decodeName(m_path.c_str()),
                                       QByteArray(text.data(), int(text.size())), &error))
        return true;
    // Callers learn only that it failed; what is on the disk and why go to
    // the log.
    if (error.inPlace)
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_WARN, "Settings file %s written, but not confirmed on the disk: %s",
            m_path.c_str(), error.detail.toUtf8().constData());
    else
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                                  "Settings file %s not saved, the previous content kept: %s",
                                                  m_path.c_str(), error.detail.toUtf8().constData());
    return false;
}

std::string Configuration::getValue(const std::string &section, const std::string &key)
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    const auto found = m_sections.find(nameOf(section));
    if (found == m_sections.end())
        return std::string();
    const auto entry = found->second.find(nameOf(key));
    // An absent key and a key with an empty value look the same to the caller.
    return entry == found->second.end() ? std::string() : entry->second;
}

int32_t Configuration::getIntValue(const std::string &section, const std::string &key, int32_t defaultValue)
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    try {
        // An absent key gives an empty text, which lexical_cast rejects like "12abc" or
        // "3000000000", so all three end in the default.
        return boost::lexical_cast<int32_t>(getValue(section, key));
    } catch (const boost::bad_lexical_cast &) {
        return defaultValue;
    }
}

void Configuration::setValue(const std::string &section, const std::string &key, const std::string &value)
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    // Creates the section and the key when they do not exist yet.
    m_sections[nameOf(section)][nameOf(key)] = trimmed(value);
}

std::vector<std::string> Configuration::getSections()
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    std::vector<std::string> names;
    // Copies the names under the lock, so the caller's list stays valid whatever happens to the
    // map later.
    for (const auto &section : m_sections)
        names.push_back(section.first);
    return names;
}

std::vector<std::string> Configuration::getKeys(const std::string &section)
{
    std::lock_guard<std::recursive_mutex> locker(m_lock);
    std::vector<std::string> keys;
    const auto found = m_sections.find(lowered(section));
    if (found != m_sections.end()) {
        for (const auto &entry : found->second)
            keys.push_back(entry.first);
    }
    return keys;
}

} // namespace utils
