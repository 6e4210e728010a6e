/*
 * Builds the configuration objects, keeps them in one ordered list and runs load, save or reset
 * over those whose flags ask for it. The constructor creates the objects and then adds them, and
 * that list decides both the batch order and what the destructor deletes. The typed pointers are
 * only second references to the same objects. The three load and save batches share runFlagged,
 * while the reset makes its own pass.
 */
#include "ui/manager/ConfigRegistry.h"

#include "ui/manager/KxConfigBase.h"
#include "ui/manager/KxConfigBrowse.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxConfigLastSwitchStock.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/KxConfigModuleGroup.h"
#include "ui/manager/KxConfigProxy.h"
#include "ui/manager/KxConfigSelfSector.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/KxSpliterConfig.h"

namespace ui {
namespace manager {

namespace {

// An object takes part when its flags share a bit with flag: flags 6 pass for flag 4, since 6 & 4
// = 4, but not for flag 1. The operation's result is dropped, so one failure does not stop the
// rest.
void runFlagged(const QVector<KxConfigBase *> &configs, int32_t flag, bool (KxConfigBase::*operation)())
{
    for (KxConfigBase *config : configs) {
        if (config->flags() & flag)
            (config->*operation)();
    }
}

} // namespace

ConfigRegistry::ConfigRegistry(const QString &dataDir, UserContext *userContext, KxMsgCenterMgr *msgCenter)
    : m_global(new KxConfigGlobal(dataDir))
    , m_lastSwitchStock(new KxConfigLastSwitchStock(userContext))
    , m_serverList(new KxConfigServerList(dataDir))
    , m_loginList(new KxConfigLoginList(dataDir))
    , m_proxy(new KxConfigProxy(dataDir))
    , m_selfSector(new KxConfigSelfSector(userContext, msgCenter))
    , m_browse(new KxConfigBrowse(userContext))
    , m_moduleGroup(new KxConfigModuleGroup(userContext))
    , m_spliterConfig(new KxSpliterConfig(userContext))
{
    // The batch order: installation-wide files (flag 1) and per-user files
    // (flags 6) as the configuration classes come.
    add(m_global);
    add(m_lastSwitchStock);
    add(m_serverList);
    add(m_loginList);
    add(m_proxy);
    add(m_selfSector);
    add(m_browse);
    add(m_moduleGroup);
    add(m_spliterConfig);
}

ConfigRegistry::~ConfigRegistry()
{
    // Deleting through the list covers the typed members as well as objects added later, so an
    // object must be added only once.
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
    // True says only that the batch ran, not that the files were loaded; the other batches return
    // it in the same way.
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

void ConfigRegistry::resetUserConfigs()
{
    for (KxConfigBase *config : m_configs) {
        // Tests the reload flag, so the objects reset are the same ones that reloadUserConfigs
        // loads again.
        if (config->flags() & ConfigReloadForUser)
            config->resetForUser();
    }
}

} // namespace manager
} // namespace ui
