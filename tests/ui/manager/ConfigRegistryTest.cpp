#include "ui/manager/ConfigRegistry.h"

#include <gtest/gtest.h>

#include "RecordingConfig.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/UserContext.h"

namespace {

using kxtest::RecordingConfig;
using ui::manager::ConfigRegistry;

class ConfigRegistryTest : public kxtest::TempDirTest
{
};

TEST_F(ConfigRegistryTest, BatchesFollowTheFlagsInCreationOrder)
{
    ui::manager::UserContext user(dirPath() + "/");
    ConfigRegistry registry(dirPath() + "/", &user);
    ASSERT_EQ(registry.configs().size(), 1);
    EXPECT_EQ(registry.configs().front(), registry.global());
    EXPECT_EQ(registry.global()->flags(), 1);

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

TEST_F(ConfigRegistryTest, StartUpLoadsTheGlobalSettings)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"), "[quoter]\nserver=h:1\n"));
    ui::manager::UserContext user(dirPath() + "/");
    ConfigRegistry registry(dirPath() + "/", &user);
    EXPECT_TRUE(registry.global()->getValue("quoter", "server").isEmpty());
    registry.loadAll();
    EXPECT_EQ(registry.global()->getValue("quoter", "server"), QString("h:1"));
}

} // namespace
