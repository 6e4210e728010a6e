/*
 * Covers the login data from reading to saving: numbered values kept on pages, the account list,
 * and settings such as the proxy that are saved along with them. Most tests change a manager, save
 * it and then read the files through new objects, so that they check the disk and not memory. The
 * later tests make writing fail or leave it unconfirmed, and follow how an unwritten file is
 * remembered, tried again at the next save and reported in a SaveFailures object. The path root is
 * global state, so those tests set it to their own directory first.
 */
#include "canvas/manager/LoginManager.h"

#include <gtest/gtest.h>

#include <QDir>

#include "canvas/manager/UserPageFile.h"
#include "support/FileSizeLimit.h"
#include "support/NoPermissionOverride.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigLoginList.h"
#include "ui/manager/KxConfigProxy.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"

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
    // Without a file there is one page, under the id -1, so reading and setting values need no
    // special case for a first start.
    EXPECT_EQ(logins.pages().begin()->first, -1);

    // Reading a value that does not exist also creates it with an empty text, which is why
    // "login_30" turns up in the saved page below.
    EXPECT_EQ(logins.value(30), QString());
    EXPECT_TRUE(logins.pages().at(-1).hasValue("login_30"));
    logins.setValue(31, "1");
    // A default does not replace a value that is already there: 31 stays "1", while 5, which was
    // not set, takes its default.
    logins.setDefaultValue(31, "0");
    logins.setDefaultValue(5, "默认");
    // Before the first login there is no "users" directory yet.
    logins.save();

    std::map<int, UserPage> pages;
    // Read with the page function and not through a LoginManager, which could add a page or values
    // of its own.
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
    // The page with id 5 comes first in the file, so taking the first page instead of the lowest
    // id would give "five".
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
    // The page that is not in use has to survive a save unchanged, because the whole file is
    // written again.
    EXPECT_EQ(reloaded.pages().at(5).value("login_30"), "five");
}

// A list emptied by an earlier end on a full disk: the start reads the last
// good one from the backup, and the next save keeps that backup.
TEST_F(LoginManagerTest, AnEmptiedListIsReadFromItsBackupWhichTheNextSaveKeeps)
{
    // Two saves are needed: the second finds the good file left by the first and keeps it as the
    // backup. The backup therefore holds "trader" and the file itself "trader2".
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
    // The file is damaged again after loading, so the save meets content that it cannot read.
    // Copying that over the backup would destroy the last good list.
    ASSERT_TRUE(kxtest::writeFile(loginFile(), "<root><page"));
    logins.save();
    EXPECT_EQ(kxtest::readFile(backupPathOf(loginFile())), backup);
    // The new value has reached the main file even though the backup was left as it was.
    EXPECT_EQ(LoginManager(loginFile()).value(31), QString("1"));
}

TEST_F(LoginManagerTest, AddedAccountsAreSavedInTheLoginList)
{
    ui::manager::KxConfigLoginList list(dirPath() + "/");
    QDir().mkpath(filePath("users"));
    LoginManager logins(loginFile(), &list);
    // Nothing calls save in this test: adding an account writes the login list at once.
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

// The login list and the proxy written at a login on a full disk: kept,
// and written again at the next save of the user's data; what still fails
// there is told with its file and a retry that tries again as often as
// asked, until room is made.
TEST_F(LoginManagerTest, SettingsNotWrittenAtALoginAreWrittenAtTheNextSaveOrToldThere)
{
    ui::manager::PathManager::getInstance().setRoot(dirPath());
    // The first pass lifts the limit before the save, which then succeeds without a report. The
    // second keeps it, so the save itself fails and its retries are tested. Each pass has its own
    // directory, so no files carry over.
    for (const bool roomBeforeTheSave : {true, false}) {
        SCOPED_TRACE(roomBeforeTheSave ? "room before the save" : "full at the save");
        const QString dir = dirPath() + (roomBeforeTheSave ? "/room/" : "/full/");
        ASSERT_TRUE(QDir().mkpath(dir + "users"));
        ui::manager::PathManager::getInstance().setRoot(dir);
        ui::manager::KxConfigLoginList list(dir);
        ui::manager::KxConfigProxy proxy(dir);
        LoginManager logins(dir + "users/login.xml", &list);
        ASSERT_TRUE(logins.pages().size() == 1);
        ui::manager::ProxyInfo info = proxy.getProxyInfo();
        info.addr = "proxy.example";
        proxy.setProxyInfo(info);

        // The size limit stands in for a full disk. It is held by a pointer so that it can be
        // lifted in the middle of the test, at a different point in each pass.
        auto full = std::make_unique<kxtest::FileSizeLimit>(16);
        ASSERT_TRUE(full->applied());
        // This write fails under the limit, but no failure object is passed here. The manager
        // remembers the proxy and its file, and the save below tries it again.
        logins.saveSettings(&proxy, LoginManager::kProxyWhat, "users/proxy.xml");
        logins.addAccount("alice", "secret");
        if (roomBeforeTheSave)
            full.reset();
        ui::manager::SaveFailures failures;
        logins.save(&failures);
        if (!roomBeforeTheSave) {
            // Each retry makes a new attempt and returns a new collection with what still fails.
            // Going round twice shows that a failed retry can itself be retried and still names
            // the same three files.
            for (int retry = 0; retry < 2; ++retry) {
                std::map<QString, QString> told;
                for (const auto &failure : failures.failures()) {
                    EXPECT_TRUE(bool(failure.retry));
                    told[failure.path] = failure.what;
                }
                EXPECT_EQ(told,
                          (std::map<QString, QString> {
                              {dir + "users/login.xml", QString::fromUtf8(LoginManager::kSavedWhat)},
                              {dir + "users/login_user.xml", QString::fromUtf8(LoginManager::kLoginListWhat)},
                              {dir + "users/proxy.xml", QString::fromUtf8(LoginManager::kProxyWhat)}}));
                failures = failures.retried();
            }
            // With room again, one more retry writes all three files and leaves the collection
            // empty.
            full.reset();
            failures = failures.retried();
        }
        EXPECT_TRUE(failures.isEmpty());

        ui::manager::KxConfigLoginList listRead(dir);
        ASSERT_TRUE(listRead.load());
        ASSERT_EQ(listRead.getUsers().size(), 1);
        EXPECT_EQ(listRead.getUsers()[0].password, "secret");
        ui::manager::KxConfigProxy proxyRead(dir);
        ASSERT_TRUE(proxyRead.load());
        EXPECT_EQ(proxyRead.getProxyInfo().addr, "proxy.example");
        // Written, they are not written again.
        ASSERT_TRUE(QFile::remove(dir + "users/proxy.xml"));
        // The proxy file was removed by hand, so it would come back only if the manager still held
        // it as unwritten. A successful retry has to clear that memory as well.
        logins.save(&failures);
        EXPECT_FALSE(QFile::exists(dir + "users/proxy.xml"));
    }
}

// The pages, the login list and the proxy written where their folder may be
// written but not read, so that it cannot be synced once each new file is
// in place: each is told as written but not known to be on the disk, never
// as kept, and holds its new content.
TEST_F(LoginManagerTest, SettingsWrittenWhereTheirFolderCannotBeSyncedAreToldAsWritten)
{
    const QString dir = dirPath() + "/";
    ASSERT_TRUE(QDir().mkpath(dir + "users"));
    ui::manager::PathManager::getInstance().setRoot(dir);
    ui::manager::KxConfigLoginList list(dir);
    ui::manager::KxConfigProxy proxy(dir);
    LoginManager logins(dir + "users/login.xml", &list);
    ui::manager::ProxyInfo info = proxy.getProxyInfo();
    info.addr = "proxy.example";
    proxy.setProxyInfo(info);

    // Keyed by path, so that each file's error can be looked up whatever the order of the reports.
    std::map<QString, client2::kxlib::FileWriteError> told;
    {
        // As root the permission bits bind only without the override.
        kxtest::NoPermissionOverride asAnyUser;
        // Write and execute permission are enough to create a file and rename it into place.
        // Opening the folder itself in order to sync it needs read permission, and that step fails
        // with EACCES.
        ASSERT_TRUE(QFile::setPermissions(dir + "users", QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        logins.saveSettings(&proxy, LoginManager::kProxyWhat, "users/proxy.xml");
        logins.addAccount("alice", "secret");
        ui::manager::SaveFailures failures;
        logins.save(&failures);
        for (const auto &failure : failures.failures())
            told[failure.path] = failure.error;
        // Read permission is given back before the results are checked, because a failed assertion
        // leaves the test at once and the folder would stay unreadable.
        ASSERT_TRUE(QFile::setPermissions(
            dir + "users", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    ASSERT_EQ(told.size(), 3u);
    for (const QString &file : {QString("login.xml"), QString("login_user.xml"), QString("proxy.xml")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(told.count(dir + "users/" + file), 1u);
        const client2::kxlib::FileWriteError &error = told.at(dir + "users/" + file);
        // This flag separates the two kinds of failure: here the new file has already replaced the
        // old one and only the confirmation is missing.
        EXPECT_TRUE(error.inPlace);
        EXPECT_EQ(error.code, EACCES);
        EXPECT_EQ(error.userText(), QString::fromUtf8("已写入，未能确认存盘"));
    }
    // New objects read the files again, which shows that the reported errors did not cost any
    // content.
    ui::manager::KxConfigLoginList listRead(dir);
    ASSERT_TRUE(listRead.load());
    ASSERT_EQ(listRead.getUsers().size(), 1);
    ui::manager::KxConfigProxy proxyRead(dir);
    ASSERT_TRUE(proxyRead.load());
    EXPECT_EQ(proxyRead.getProxyInfo().addr, "proxy.example");
}

} // namespace
