#pragma once

#include <QString>
#include <QVector>

namespace ui {
namespace manager {

class KxConfigBase;
class KxConfigBrowse;
class KxConfigGlobal;
class KxConfigLastSwitchStock;
class KxConfigLoginList;
class KxConfigModuleGroup;
class KxConfigProxy;
class KxConfigSelfSector;
class KxConfigServerList;
class KxMsgCenterMgr;
class KxSpliterConfig;
class UserContext;

// Creates the configuration objects once, in a fixed order, owns them, and
// loads, reloads or saves them in that order by their flags. The results of
// the single loads and saves are not acted on.
class ConfigRegistry
{
public:
    // dataDir ends with "/"; the user context serves the per-user objects;
    // the self-defined sectors announce their changes on msgCenter (none
    // when null).
    ConfigRegistry(const QString &dataDir, UserContext *userContext, KxMsgCenterMgr *msgCenter = nullptr);
    ~ConfigRegistry();
    ConfigRegistry(const ConfigRegistry &) = delete;
    ConfigRegistry &operator=(const ConfigRegistry &) = delete;

    // Flag 1: at start-up.
    bool loadAll();
    // Flag 2: when the user's configuration has been replaced.
    bool reloadUserConfigs();
    // Flag 4: before quitting.
    bool saveUserConfigs();
    // Flag 2: before the first load for another user (resetForUser).
    void resetUserConfigs();

    // Appends an object to the batches; the registry owns it.
    void add(KxConfigBase *config);
    const QVector<KxConfigBase *> &configs() const { return m_configs; }

    KxConfigGlobal *global() const { return m_global; }
    KxConfigLastSwitchStock *lastSwitchStock() const { return m_lastSwitchStock; }
    KxConfigServerList *serverList() const { return m_serverList; }
    KxConfigLoginList *loginList() const { return m_loginList; }
    KxConfigProxy *proxy() const { return m_proxy; }
    KxConfigSelfSector *selfSector() const { return m_selfSector; }
    KxConfigBrowse *browse() const { return m_browse; }
    KxConfigModuleGroup *moduleGroup() const { return m_moduleGroup; }
    KxSpliterConfig *spliterConfig() const { return m_spliterConfig; }

private:
    KxConfigGlobal *m_global;
    KxConfigLastSwitchStock *m_lastSwitchStock;
    KxConfigServerList *m_serverList;
    KxConfigLoginList *m_loginList;
    KxConfigProxy *m_proxy;
    KxConfigSelfSector *m_selfSector;
    KxConfigBrowse *m_browse;
    KxConfigModuleGroup *m_moduleGroup;
    KxSpliterConfig *m_spliterConfig;
    QVector<KxConfigBase *> m_configs;
};

} // namespace manager
} // namespace ui
