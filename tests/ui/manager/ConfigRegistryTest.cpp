#include "ui/manager/ConfigRegistry.h"

#include <map>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "RecordingConfig.h"
#include "UserFileTest.h"
#include "support/FileSizeLimit.h"
#include "ui/manager/KxConfigBrowse.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxConfigLastSwitchStock.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/KxConfigModuleGroup.h"
#include "ui/manager/KxConfigProxy.h"
#include "ui/manager/KxConfigSelfSector.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/KxSpliterConfig.h"
#include "ui/manager/UserContext.h"

namespace {

using kxtest::RecordingConfig;
using ui::manager::ConfigRegistry;

class ConfigRegistryTest : public kxtest::UserFileTest
{
};

TEST_F(ConfigRegistryTest, CreatesTheNineObjectsInTheirOrder)
{
    ConfigRegistry registry(dataDir(), user());
    const QVector<ui::manager::KxConfigBase *> expected
        = {registry.global(),    registry.lastSwitchStock(), registry.serverList(),
           registry.loginList(), registry.proxy(),           registry.selfSector(),
           registry.browse(),    registry.moduleGroup(),     registry.spliterConfig()};
    EXPECT_EQ(registry.configs(), expected);
    QVector<int32_t> flags;
    for (const ui::manager::KxConfigBase *config : registry.configs())
        flags << config->flags();
    EXPECT_EQ(flags, (QVector<int32_t> {1, 6, 1, 1, 1, 6, 6, 6, 6}));
}

TEST_F(ConfigRegistryTest, PerUserFilesAreReadOnlyWhenTheUsersConfigurationArrives)
{
    putUserFile("self_sector.xml", "<sectors><sector code=\"S50001\" name=\"a\"/></sectors>");
    ASSERT_TRUE(kxtest::writeFile(filePath("config/servers.xml"),
                                  "<servers><free><agent name=\"s\"/></free></servers>"));
    ConfigRegistry registry(dataDir(), user());
    registry.loadAll();
    EXPECT_EQ(registry.serverList()->getServers("free").size(), 1);
    EXPECT_TRUE(registry.selfSector()->getSectors().isEmpty());
    registry.reloadUserConfigs();
    EXPECT_EQ(registry.selfSector()->getSectors().keys(), QStringList {"a"});

    // Quitting writes the five per-user files into the user's directory.
    registry.saveUserConfigs();
    for (const char *name : {"last_switch_stock.xml", "self_sector.xml", "column_group_desc.xml",
                             "sector_desc.xml", "module_group_desc.xml", "ui_config.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(userFile(name).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(filePath("users/checkedservers.xml")));
}

TEST_F(ConfigRegistryTest, BatchesFollowTheFlagsInCreationOrder)
{
    ConfigRegistry registry(dataDir(), user());

    std::vector<std::string> log;
    registry.add(new RecordingConfig("server list", 1, log));
    registry.add(new RecordingConfig("self sector", 6, log));
    registry.add(new RecordingConfig("reload only", 2, log));
    registry.add(new RecordingConfig("splitter", 6, log));

    // Failed loads and saves do not fail the batch.
    EXPECT_TRUE(registry.loadAll());
    EXPECT_EQ(log, (std::vector<std::string> {"load server list"}));
    log.clear();
    EXPECT_TRUE(registry.reloadUserConfigs());
    EXPECT_EQ(log, (std::vector<std::string> {"load self sector", "load reload only", "load splitter"}));
    log.clear();
    EXPECT_TRUE(registry.saveUserConfigs());
    EXPECT_EQ(log, (std::vector<std::string> {"save self sector", "save splitter"}));
}

// The data folder's files and their bytes.
std::map<QString, QByteArray> filesUnder(const QString &dir)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = kxtest::readFile(path);
    }
    return files;
}

// What the registry saves before quitting is the user's copy in memory
// (which goes to the server), never a file on disk: none of its saves can
// fail for a full disk, whose failures only the path manager's savers
// report. Each object saved then writes, under a limit that fails every
// write to a file on disk, and the data folder stays as it was.
TEST_F(ConfigRegistryTest, WhatIsSavedBeforeQuittingStaysInMemory)
{
    ConfigRegistry registry(dataDir(), user());
    registry.loadAll();
    registry.reloadUserConfigs();
    ASSERT_TRUE(kxtest::writeFile(filePath("users/placeholder.xml"), "<root/>"));
    const std::map<QString, QByteArray> before = filesUnder(dirPath());
    {
        kxtest::FileSizeLimit noRoom(0);
        ASSERT_TRUE(noRoom.applied());
        for (ui::manager::KxConfigBase *config : registry.configs()) {
            if (config->flags() & ui::manager::ConfigSaveForUser)
                EXPECT_TRUE(config->save()) << typeid(*config).name();
        }
    }
    EXPECT_EQ(filesUnder(dirPath()), before);
}

TEST_F(ConfigRegistryTest, StartUpLoadsTheGlobalSettings)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"), "[quoter]\nserver=h:1\n"));
    ConfigRegistry registry(dataDir(), user());
    EXPECT_TRUE(registry.global()->getValue("quoter", "server").isEmpty());
    registry.loadAll();
    EXPECT_EQ(registry.global()->getValue("quoter", "server"), QString("h:1"));
}

} // namespace
