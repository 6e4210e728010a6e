#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Settings in sections of key=value texts. Texts are narrow, in the system
// code page.
class IConfiguration
{
public:
    virtual ~IConfiguration() = default;

    virtual bool load() = 0;
    virtual bool save() = 0;
    virtual std::string getValue(const std::string &section, const std::string &key) = 0;
    virtual int32_t getIntValue(const std::string &section, const std::string &key, int32_t defaultValue) = 0;
    virtual void setValue(const std::string &section, const std::string &key, const std::string &value) = 0;
    virtual std::vector<std::string> getSections() = 0;
    virtual std::vector<std::string> getKeys(const std::string &section) = 0;
};

} // namespace utils
