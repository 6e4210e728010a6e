#pragma once

#include <string>
#include <vector>

#include "ui/manager/KxConfigBase.h"

namespace kxtest {

// A configuration object that notes "load <name>" and "save <name>" in a
// shared log.
class RecordingConfig : public ui::manager::KxConfigBase
{
public:
    RecordingConfig(std::string name, int32_t flags, std::vector<std::string> &log)
        : m_name(std::move(name))
        , m_log(log)
    {
        setFlags(flags);
    }

    bool load() override
    {
        m_log.push_back("load " + m_name);
        return false;
    }

    bool save() override
    {
        m_log.push_back("save " + m_name);
        return false;
    }

private:
    std::string m_name;
    std::vector<std::string> &m_log;
};

} // namespace kxtest
