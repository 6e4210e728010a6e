#include "canvas/manager/LoginManager.h"

#include <gtest/gtest.h>

#include <QDir>

#include "canvas/manager/UserPageFile.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigLoginList.h"

using namespace canvas::manager;

namespace {

class LoginManagerTest : public kxtest::TempDirTest
{
protected:
    QString loginFile() const { return filePath("users/login.xml"); }
};

TEST_F(LoginManagerTest, MissingFileGivesOneEmptyPageThatTheFirstSaveWrites)
{
    LoginManager logins(loginFile());
    ASSERT_EQ(logins.pages().size(), 1u);
    EXPECT_EQ(logins.pages().begin()->first, -1);

    EXPECT_EQ(logins.value(30), QString());
    EXPECT_TRUE(logins.pages().at(-1).hasValue("login_30"));
    logins.setValue(31, "1");
    logins.setDefaultValue(31, "0");
    logins.setDefaultValue(5, "默认");
    // Before the first login there is no "users" directory yet.
    logins.save();

    std::map<int, UserPage> pages;
    ASSERT_TRUE(readUserPages(loginFile(), pages));
    ASSERT_EQ(pages.size(), 1u);
    const UserPage &page = pages.at(-1);
    EXPECT_EQ(page.belongto(), -1);
    EXPECT_EQ(
        page.values(),
        (std::map<std::string, std::string> {{"login_30", ""}, {"login_31", "1"}, {"login_5", "默认"}}));

    LoginManager reloaded(loginFile());
    EXPECT_EQ(reloaded.value(31), QString("1"));
    EXPECT_EQ(reloaded.value(5), QString("默认"));
}

TEST_F(LoginManagerTest, ThePageWithTheLowestIdIsUsed)
{
    ASSERT_TRUE(kxtest::writeFile(loginFile(),
                                  "<root>"
                                  "<page belongto=\"5\"><mapvalue><login_30 txt=\"five\"/></mapvalue></page>"
                                  "<page belongto=\"2\"><mapvalue><login_30 txt=\"two\"/></mapvalue></page>"
                                  "</root>"));
    LoginManager logins(loginFile());
    EXPECT_EQ(logins.value(30), QString("two"));
    logins.setValue(30, "changed");
    logins.save();

    LoginManager reloaded(loginFile());
    EXPECT_EQ(reloaded.value(30), QString("changed"));
    EXPECT_EQ(reloaded.pages().at(5).value("login_30"), "five");
}

// A list emptied by an earlier end on a full disk: the start reads the last
// good one from the backup, and the next save keeps that backup.
TEST_F(LoginManagerTest, AnEmptiedListIsReadFromItsBackupWhichTheNextSaveKeeps)
{
    LoginManager before(loginFile());
    before.setValue(30, "trader");
    before.save();
    before.setValue(30, "trader2");
    before.save();
    const QByteArray backup = kxtest::readFile(backupPathOf(loginFile()));
    ASSERT_TRUE(backup.contains("trader"));
    ASSERT_TRUE(kxtest::writeFile(loginFile(), QByteArray()));

    LoginManager logins(loginFile());
    EXPECT_EQ(logins.value(30), QString("trader"));
    logins.setValue(31, "1");
    ASSERT_TRUE(kxtest::writeFile(loginFile(), "<root><page"));
    logins.save();
    EXPECT_EQ(kxtest::readFile(backupPathOf(loginFile())), backup);
    EXPECT_EQ(LoginManager(loginFile()).value(31), QString("1"));
}

TEST_F(LoginManagerTest, AddedAccountsAreSavedInTheLoginList)
{
    ui::manager::KxConfigLoginList list(dirPath() + "/");
    QDir().mkpath(filePath("users"));
    LoginManager logins(loginFile(), &list);
    logins.addAccount("alice", "secret");
    logins.addAccount("bob", "");

    ui::manager::KxConfigLoginList reread(dirPath() + "/");
    ASSERT_TRUE(reread.load());
    const QVector<ui::manager::LoginUserInfo> users = reread.getUsers();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].name, "alice");
    EXPECT_EQ(users[0].password, "secret");
    EXPECT_EQ(users[0].type, 0);
    EXPECT_EQ(users[1].name, "bob");
    EXPECT_EQ(users[1].password, "");
}

} // namespace
