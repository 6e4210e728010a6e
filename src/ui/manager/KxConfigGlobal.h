#pragma once

#include <memory>

#include <QString>

#include "ui/manager/KxConfigBase.h"

namespace utils {
class IConfiguration;
}

namespace ui {
namespace manager {

// The installation's settings "config/client.ini", read once at start-up and
// never written by the client.
class KxConfigGlobal : public virtual KxConfigBase
{
public:
    // dataDir ends with "/".
    explicit KxConfigGlobal(const QString &dataDir);
    ~KxConfigGlobal() override;

    // Reads the file afresh; true also when it is missing (every value then
    // reads as empty).
    bool load() override;
    bool save() override;

    // Section and key ignore ASCII case and surrounding blanks; empty for
    // anything absent, also before load.
    QString getValue(const QString &section, const QString &key) const;

private:
    const QString m_dataDir;
    std::shared_ptr<utils::IConfiguration> m_config;
};

} // namespace manager
} // namespace ui
