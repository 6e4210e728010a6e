#include "ui/manager/ConfigRegistry.h"

#include "ui/manager/KxConfigBase.h"
#include "ui/manager/KxConfigGlobal.h"

namespace ui {
namespace manager {

namespace {

void runFlagged(const QVector<KxConfigBase *> &configs, int32_t flag, bool (KxConfigBase::*operation)())
{
    for (KxConfigBase *config : configs) {
        if (config->flags() & flag)
            (config->*operation)();
    }
}

} // namespace

ConfigRegistry::ConfigRegistry(const QString &dataDir, UserContext *userContext)
    : m_global(new KxConfigGlobal(dataDir))
    , m_userContext(userContext)
{
    // The batch order: installation-wide files (flag 1) and per-user files
    // (flags 6) as the configuration classes come.
    add(m_global);
    // 2: KxConfigLastSwitchStock, "last_switch_stock.xml" (flags 6).
    // 3: KxConfigServerList, "config/servers.xml" and "users/checkedservers.xml" (flag 1).
    // 4: KxConfigLoginList, "users/login_user.xml" (flag 1).
    // 5: KxConfigProxy, "users/proxy.xml" (flag 1).
    // 6: KxConfigSelfSector, "self_sector.xml" (flags 6).
    // 7: KxConfigBrowse, "column_desc.xml", "column_group_desc.xml", "sector_desc.xml" (flags 6).
    // 8: KxConfigModuleGroup, "module_group_desc.xml" (flags 6).
    // 9: KxSpliterConfig, "ui_config.xml" (flags 6).
    (void)m_userContext;
}

ConfigRegistry::~ConfigRegistry()
{
    for (KxConfigBase *config : m_configs)
        delete config;
}

void ConfigRegistry::add(KxConfigBase *config)
{
    m_configs.append(config);
}

bool ConfigRegistry::loadAll()
{
    runFlagged(m_configs, ConfigLoadAtStart, &KxConfigBase::load);
    return true;
}

bool ConfigRegistry::reloadUserConfigs()
{
    runFlagged(m_configs, ConfigReloadForUser, &KxConfigBase::load);
    return true;
}

bool ConfigRegistry::saveUserConfigs()
{
    runFlagged(m_configs, ConfigSaveForUser, &KxConfigBase::save);
    return true;
}

} // namespace manager
} // namespace ui
