#pragma once

#include <map>
#include <mutex>

#include "ui/manager/IConfiguration.h"

namespace utils {

// An ini-like file: "[section]" lines and "key=value" lines. Section names
// and keys are kept lower-cased and trimmed, values trimmed; only ASCII
// letters change case and only ASCII blanks are trimmed, so GBK bytes pass
// unchanged. Every operation holds the object's lock, so any thread may call.
class Configuration : public IConfiguration
{
public:
    explicit Configuration(const std::string &path);
    ~Configuration() override;

    // Replaces the whole map with the file's content; false, map unchanged,
    // when the file cannot be read.
    bool load() override;
    // Writes every section in order, comments and blank lines gone. Whole or
    // not at all: on failure the file stays as it was, false comes back and
    // the reason is logged.
    bool save() override;
    std::string getValue(const std::string &section, const std::string &key) override;
    // The default for an absent key or a text that is not wholly a decimal
    // integer in range.
    int32_t getIntValue(const std::string &section, const std::string &key, int32_t defaultValue) override;
    void setValue(const std::string &section, const std::string &key, const std::string &value) override;
    std::vector<std::string> getSections() override;
    std::vector<std::string> getKeys(const std::string &section) override;

    // Splits text as load does; exposed for tests of the parsing rules.
    static std::map<std::string, std::map<std::string, std::string>> parse(const std::string &text);
    static std::string serialize(const std::map<std::string, std::map<std::string, std::string>> &sections);

private:
    const std::string m_path;
    std::map<std::string, std::map<std::string, std::string>> m_sections;
    std::recursive_mutex m_lock;
};

} // namespace utils
