#include "ui/manager/UserContext.h"

#include <vector>

#include <gtest/gtest.h>

#include <QDir>

#include "kxlib/RamFiles.h"
#include "support/CapturingAppender.h"
#include "support/TempDir.h"

namespace {

using client2::kxlib::ramListDirs;
using client2::kxlib::ramListFiles;
using client2::kxlib::ramReadFile;
using ui::manager::UserContext;

class UserContextTest : public kxtest::TempDirTest
{
protected:
    QString dataDir() const { return dirPath() + "/"; }
};

TEST_F(UserContextTest, SetUserMakesTheDirectoriesAndCopiesTheInstalledConfigFiles)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/DataDef.xml"), "<MarketData/>"));
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"), "[client]\n"));
    ASSERT_TRUE(kxtest::writeFile(filePath("config/sub/inner.xml"), "not copied"));

    UserContext user(dataDir());
    ASSERT_TRUE(user.setUser("alice", "secret"));
    EXPECT_EQ(user.getUserName(), QString("alice"));
    EXPECT_EQ(user.getPassword(), QString("secret"));
    EXPECT_EQ(user.getUserPath(), dataDir() + "users/alice/");
    EXPECT_EQ(user.getUserRamPath(), QString("/users/alice/"));
    EXPECT_TRUE(QDir(dataDir() + "users/alice").exists());

    QVector<QString> files = ramListFiles("/users/alice/");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, QVector<QString>({"/users/alice/DataDef.xml", "/users/alice/client.ini"}));
    QByteArray bytes;
    ASSERT_TRUE(ramReadFile("/users/alice/DataDef.xml", bytes));
    EXPECT_EQ(bytes, QByteArray("<MarketData/>"));

    // A new login starts again from the installed defaults.
    ASSERT_TRUE(client2::kxlib::ramWriteFile("/users/alice/client.ini", "server copy"));
    ASSERT_TRUE(user.setUser("alice", "secret"));
    ASSERT_TRUE(ramReadFile("/users/alice/client.ini", bytes));
    EXPECT_EQ(bytes, QByteArray("[client]\n"));
}

TEST_F(UserContextTest, AccountsThatCannotNameADirectoryAreRefusedBeforeAnyPathIsMade)
{
    const QString refused[] = {
        "a/b",
        "a\\b",
        "..",
        "x..y",
        QString("tab\tname"),
        QString("nul") + QChar(0),
        QString(65, 'a'),
        QString::fromUtf8("张三张三张三张三张三张三张三张三张三张三张三张三"), // 22 characters, 66 bytes
    };
    UserContext user(dataDir());
    ASSERT_TRUE(user.setUser("first", "pw"));
    for (const QString &account : refused) {
        SCOPED_TRACE(account.toStdString());
        kxtest::LogCapture capture;
        EXPECT_FALSE(UserContext::isValidAccountName(account));
        EXPECT_FALSE(user.setUser(account, "secret"));
        EXPECT_TRUE(capture.contains("Login refused"));
        // The secret and the name stay out of the log.
        for (const auto &event : capture.events())
            EXPECT_EQ(event.message.find("secret"), std::string::npos);
        EXPECT_EQ(user.getUserName(), QString("first"));
        EXPECT_EQ(user.getUserPath(), dataDir() + "users/first/");
    }
    EXPECT_EQ(QDir(dataDir() + "users").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"first"}));
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"users"}));

    for (const QString &account : {QString(64, 'b'), QString::fromUtf8("张三"), QString("a.b")})
        EXPECT_TRUE(UserContext::isValidAccountName(account)) << account.toStdString();
}

// A login on trial: the context is the new user's at once (the login reads
// the account from it); kept, it stays; dropped, the user before comes back
// with paths and in-memory files as they were, a login of the same account
// having copied the defaults over them.
TEST_F(UserContextTest, AUserOnTrialIsKeptOrGivesWayToTheUserBefore)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"), "default"));
    struct Case
    {
        const char *what;
        std::vector<QString> tried;
        bool kept;
    };
    const Case cases[] = {
        {"another account, refused", {"bob"}, false},
        {"the same account, refused", {"alice"}, false},
        {"two tries, then refused", {"bob", "alice"}, false},
        {"another account, logged in", {"bob"}, true},
        {"the same account, logged in", {"alice"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UserContext user(dataDir());
        int keeps = 0;
        user.setKeptListener([&keeps] { ++keeps; });
        ASSERT_TRUE(user.setUser("alice", "pw"));
        ASSERT_TRUE(client2::kxlib::ramWriteFile("/users/alice/client.ini", "server copy"));
        EXPECT_FALSE(user.isUserOnTrial());
        for (const QString &account : c.tried)
            ASSERT_TRUE(user.tryUser(account, "other"));
        const QString last = c.tried.back();
        EXPECT_TRUE(user.isUserOnTrial());
        EXPECT_EQ(user.getUserName(), last);
        EXPECT_EQ(user.getPassword(), QString("other"));
        EXPECT_EQ(user.getUserPath(), dataDir() + "users/" + last + "/");
        EXPECT_EQ(user.getUserRamPath(), "/users/" + last + "/");
        EXPECT_EQ(user.getKeptUserPath(), dataDir() + "users/alice/");

        QByteArray bytes;
        if (c.kept) {
            user.keepUser();
            EXPECT_EQ(keeps, 1);
            EXPECT_FALSE(user.dropUser());
            EXPECT_EQ(user.getUserName(), last);
            EXPECT_EQ(user.getKeptUserPath(), dataDir() + "users/" + last + "/");
            EXPECT_EQ(user.getKeptUserName(), last);
            // Objects of the same account are its own again; another's wait
            // for its configuration.
            EXPECT_EQ(user.getConfigRamPath(), QString("/users/alice/"));
            EXPECT_EQ(user.isConfigTheUsers(), last == "alice");
            user.keepUser();
            EXPECT_EQ(keeps, 1);
            continue;
        }
        EXPECT_TRUE(user.dropUser());
        EXPECT_FALSE(user.isUserOnTrial());
        EXPECT_EQ(user.getUserName(), QString("alice"));
        EXPECT_EQ(user.getPassword(), QString("pw"));
        EXPECT_EQ(user.getUserPath(), dataDir() + "users/alice/");
        EXPECT_EQ(user.getUserRamPath(), QString("/users/alice/"));
        EXPECT_EQ(user.getKeptUserPath(), dataDir() + "users/alice/");
        ASSERT_TRUE(ramReadFile("/users/alice/client.ini", bytes));
        EXPECT_EQ(bytes, QByteArray("server copy"));
        EXPECT_FALSE(user.dropUser());
    }

    // Before any user there is nothing to go back to but no user; a name no
    // user can have changes nothing and starts no trial.
    UserContext user(dataDir());
    EXPECT_FALSE(user.tryUser("a/b", "pw"));
    EXPECT_FALSE(user.isUserOnTrial());
    ASSERT_TRUE(user.tryUser("carl", "pw"));
    EXPECT_TRUE(user.getKeptUserPath().isEmpty());
    EXPECT_TRUE(user.dropUser());
    EXPECT_TRUE(user.getUserName().isEmpty());
    EXPECT_TRUE(user.getUserPath().isEmpty());
    EXPECT_TRUE(user.getUserRamPath().isEmpty());
}

// The configuration objects belong to the user they were loaded for:
// through a trial their files stay the user's before until the trial's
// configuration is installed, and what is written there meanwhile (a
// session's save) stays when the trial ends without working. A trial of the
// same account copies the defaults over that user's folder: the user's
// files and the objects' saves go aside and come back at its end. Objects
// loaded for the trial are no one's once it ends.
TEST_F(UserContextTest, TheConfigurationStaysWithItsOwnUserThroughATrial)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"), "default"));
    const struct
    {
        const char *what;
        const char *tried;
        bool installed; // the trial's configuration was installed
    } cases[] = {
        {"another account", "bob", false},
        {"another account, its configuration installed", "bob", true},
        {"the same account", "alice", false},
        {"the same account, its configuration installed", "alice", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UserContext user(dataDir());
        EXPECT_TRUE(user.getConfigRamPath().isEmpty());
        ASSERT_TRUE(user.setUser("alice", "pw"));
        EXPECT_EQ(user.getConfigRamPath(), QString("/users/alice/"));
        EXPECT_TRUE(user.isConfigTheUsers());
        ASSERT_TRUE(client2::kxlib::ramWriteFile("/users/alice/client.ini", "server copy"));

        ASSERT_TRUE(user.tryUser(c.tried, "pw"));
        EXPECT_FALSE(user.isConfigTheUsers());
        EXPECT_EQ(user.getConfigRamPath(), user.getKeptFilesRamPath());
        EXPECT_EQ(user.getKeptUserName(), QString("alice"));
        EXPECT_EQ(user.getKeptUserRamPath(), QString("/users/alice/"));
        QByteArray bytes;
        ASSERT_TRUE(ramReadFile(user.getKeptFilesRamPath() + "client.ini", bytes));
        EXPECT_EQ(bytes, QByteArray("server copy"));
        ASSERT_TRUE(
            client2::kxlib::ramWriteFile(user.getConfigRamPath() + "client.ini", "saved during the trial"));
        ASSERT_TRUE(ramReadFile(user.getUserRamPath() + "client.ini", bytes));
        EXPECT_EQ(bytes, QByteArray("default"));
        if (c.installed) {
            user.followConfig();
            EXPECT_EQ(user.getConfigRamPath(), "/users/" + QString(c.tried) + "/");
            EXPECT_TRUE(user.isConfigTheUsers());
        }
        ASSERT_TRUE(user.dropUser());
        ASSERT_TRUE(ramReadFile("/users/alice/client.ini", bytes));
        EXPECT_EQ(bytes, QByteArray("saved during the trial"));
        // Objects loaded for the trial are not the user's: they must follow.
        EXPECT_EQ(user.isConfigTheUsers(), !c.installed);
        if (c.installed) {
            user.followConfig();
            EXPECT_TRUE(user.isConfigTheUsers());
        }
        EXPECT_EQ(user.getConfigRamPath(), QString("/users/alice/"));
    }
}

TEST_F(UserContextTest, SyncFlagsIgnoreTheCaseOfThePath)
{
    UserContext user(dataDir());
    EXPECT_FALSE(user.syncFlag("/users/alice/a.xml"));
    user.setSyncFlag("/Users/Alice/A.xml", true);
    EXPECT_TRUE(user.syncFlag("/users/alice/a.xml"));
    user.setSyncFlag("/USERS/alice/a.XML", false);
    EXPECT_FALSE(user.syncFlag("/users/alice/a.xml"));
    user.setServerName("main");
    EXPECT_EQ(user.getServerName(), QString("main"));
}

} // namespace
