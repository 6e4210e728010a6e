#pragma once

#include <QString>
#include <QVector>

namespace ui {
namespace manager {

class KxConfigBase;
class KxConfigGlobal;
class UserContext;

// Creates the configuration objects once, in a fixed order, owns them, and
// loads, reloads or saves them in that order by their flags. The results of
// the single loads and saves are not acted on.
class ConfigRegistry
{
public:
    // dataDir ends with "/"; the user context serves the per-user objects.
    ConfigRegistry(const QString &dataDir, UserContext *userContext);
    ~ConfigRegistry();
    ConfigRegistry(const ConfigRegistry &) = delete;
    ConfigRegistry &operator=(const ConfigRegistry &) = delete;

    // Flag 1: at start-up.
    bool loadAll();
    // Flag 2: when the user's configuration has been replaced.
    bool reloadUserConfigs();
    // Flag 4: before quitting.
    bool saveUserConfigs();

    // Appends an object to the batches; the registry owns it.
    void add(KxConfigBase *config);
    const QVector<KxConfigBase *> &configs() const { return m_configs; }

    KxConfigGlobal *global() const { return m_global; }

private:
    KxConfigGlobal *m_global;
    UserContext *m_userContext;
    QVector<KxConfigBase *> m_configs;
};

} // namespace manager
} // namespace ui
