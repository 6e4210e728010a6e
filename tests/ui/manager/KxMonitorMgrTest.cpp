#include "ui/manager/KxMonitorMgr.h"

#include <memory>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "QuoteServicesFixture.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/RamFiles.h"
#include "ui/manager/MsgIds.h"

namespace {

using client2::control::quote::QuoteCommander;
using client2::kxlib::ramReadFile;
using client2::kxlib::ramWriteFile;
using ui::manager::KxMonitorMgr;
namespace pubdef = ui::pubdef;

monitor::MonitorMsg command(int number)
{
    monitor::MonitorMsg msg;
    msg.setCommand(number);
    return msg;
}

monitor::MonitorMsg userFiles(const std::string &account, const std::string &names, const std::string &bodies)
{
    monitor::MonitorMsg msg = command(31);
    msg.setValue(monitor::MonitorMsg::KeyAccount, account);
    msg.setValue(monitor::MonitorMsg::KeyFileList, names);
    msg.setValue(monitor::MonitorMsg::KeyContent, bodies);
    return msg;
}

std::string valueOf(const monitor::MonitorMsg &msg, int key)
{
    std::string value;
    msg.getValue(key, value);
    return value;
}

class MonitorMgrTest : public kxtest::QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        setSettings("[client]\nload_config_from_server=1\nsave_config_to_server=1\n");
        // An account of its own per test: the in-memory file system is the
        // process's.
        static int accounts = 0;
        m_account = QString("Monitor%1").arg(++accounts);
        ASSERT_TRUE(m_user->setUser(m_account, "pw"));
        m_monitor.reset(new KxMonitorMgr(m_controller, links()));
        record(pubdef::MSG_USERCONFIG);
        record(pubdef::MSG_SYSTEM);
        m_sent.reset(new QSignalSpy(commander(), &QuoteCommander::sigSendMonitorMsg));
    }

    void TearDown() override
    {
        m_monitor.reset();
        QuoteServicesTest::TearDown();
    }

    QString ramFile(const char *name) const { return m_user->getUserRamPath() + name; }
    QByteArray fileContent(const char *name) const
    {
        QByteArray bytes;
        ramReadFile(ramFile(name), bytes);
        return bytes;
    }

    // The end's save, or the session's (secondId SYSTEM_SAVE).
    void quit(int secondId = pubdef::SYSTEM_SAVE_AND_QUIT)
    {
        int mainWindow = 0;
        pubdef::MsgCenterBaseData msg(pubdef::MSG_SYSTEM, secondId, &mainWindow);
        m_center->sendMsg(&msg);
    }

    monitor::MonitorMsg lastSent() const { return m_sent->last().at(0).value<monitor::MonitorMsg>(); }

    QString m_account;
    std::unique_ptr<KxMonitorMgr> m_monitor;
    std::unique_ptr<QSignalSpy> m_sent;
};

// "YQ@@" is "a", "YWI@" is "ab", "Yw@@" is "c", "ZA@@" is "d": Base64 padded
// with "@". They go back at the end and at the session's save alike: a
// session that ends the program after its save loses nothing.
class MonitorSaveTest : public MonitorMgrTest, public testing::WithParamInterface<int>
{
};

TEST_P(MonitorSaveTest, TheServersFilesAreInstalledAndOnlyThePrivateOnesGoBack)
{
    // The account differs only in case; the list ends with "!" as the
    // client's own lists do.
    const std::string account = utils::toGbkString(m_account.toUpper());
    emit commander()->sigRecvMonitorMsg(
        userFiles(account, "YQ@@!YWI@:public!Yw@@:private!ZA@@!", "MQ@@!Mg@@!Mw@@!!"));

    EXPECT_EQ(fileContent("a"), QByteArray("1"));
    EXPECT_EQ(fileContent("ab"), QByteArray("2"));
    EXPECT_EQ(fileContent("c"), QByteArray("3"));
    EXPECT_TRUE(fileContent("d").isEmpty());
    EXPECT_TRUE(m_user->syncFlag(ramFile("a")));
    EXPECT_FALSE(m_user->syncFlag(ramFile("ab")));
    EXPECT_TRUE(m_user->syncFlag(ramFile("c")));
    ASSERT_EQ(m_recorder.seen.size(), 1u);
    EXPECT_EQ(m_recorder.seen[0].id, pubdef::MSG_USERCONFIG);
    EXPECT_EQ(m_recorder.seen[0].secondId, pubdef::USERCONFIG_INSTALLED);
    EXPECT_EQ(m_recorder.seen[0].text, QString::fromUtf8("初始化用户配置"));
    EXPECT_EQ(m_recorder.seen[0].sender, static_cast<void *>(m_monitor.get()));

    // The configuration objects rewrote "a" before the quit; "d" is
    // flagged but empty, the installed defaults and "ab" are not flagged.
    ASSERT_TRUE(ramWriteFile(ramFile("a"), "11"));
    quit(GetParam());
    ASSERT_EQ(m_sent->count(), 1);
    const monitor::MonitorMsg back = lastSent();
    EXPECT_EQ(back.command(), 28);
    EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyAccount), utils::toGbkString(m_account));
    EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyFileList), "YQ@@!Yw@@!");
    EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyContent), "MTE@!Mw@@!");
}

// A login on trial has no say over the server's copy: a save meanwhile
// sends the files of the user whose login worked, under that user's name, as
// they are; not the installed defaults the trial's folder holds, be it
// another account's (an earlier session of which flagged them) or the same
// account's.
TEST_P(MonitorSaveTest, DuringALoginOnTrialTheUserWhoseLoginWorkedSendsTheirOwnFiles)
{
    ASSERT_TRUE(kxtest::writeFile(dataDir() + "config/a", "default"));
    emit commander()->sigRecvMonitorMsg(userFiles(utils::toGbkString(m_account), "YQ@@!", "MQ@@!"));
    ASSERT_TRUE(ramWriteFile(ramFile("a"), "11"));
    const QString other = m_account + "other";
    m_user->setSyncFlag("/users/" + other + "/a", true);
    for (const QString &tried : {other, m_account}) {
        SCOPED_TRACE(tried.toStdString());
        ASSERT_TRUE(m_user->tryUser(tried, "pw"));
        const int sent = m_sent->count();
        quit(GetParam());
        ASSERT_EQ(m_sent->count(), sent + 1);
        const monitor::MonitorMsg back = lastSent();
        EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyAccount), utils::toGbkString(m_account));
        EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyFileList), "YQ@@!");
        EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyContent), "MTE@!");
        ASSERT_TRUE(m_user->dropUser());
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, MonitorSaveTest,
                         testing::Values(pubdef::SYSTEM_SAVE_AND_QUIT, pubdef::SYSTEM_SAVE),
                         [](const testing::TestParamInfo<int> &info) {
                             return info.param == pubdef::SYSTEM_SAVE ? "SessionSave" : "End";
                         });

TEST_F(MonitorMgrTest, FilesForAnotherAccountOrWithUnmatchedListsInstallNothing)
{
    struct Case
    {
        const char *name;
        std::string account;
        const char *names;
        const char *bodies;
    };
    const Case cases[] = {
        {"another account", "someone", "YQ@@!", "MQ@@!"},
        {"a longer account", utils::toGbkString(m_account) + "x", "YQ@@!", "MQ@@!"},
        {"more names than contents", utils::toGbkString(m_account), "YQ@@!YWI@!", "MQ@@!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emit commander()->sigRecvMonitorMsg(userFiles(c.account, c.names, c.bodies));
        EXPECT_TRUE(fileContent("a").isEmpty());
        EXPECT_FALSE(m_user->syncFlag(ramFile("a")));
        EXPECT_TRUE(m_recorder.seen.empty());
    }
}

// A login of the same account withdrawn while its configuration was on the
// way: that configuration, come late, is installed nowhere; the next
// login's is.
TEST_F(MonitorMgrTest, TheLateConfigurationOfALoginThatDidNotWorkInstallsNothing)
{
    const std::string account = utils::toGbkString(m_account);
    ASSERT_TRUE(ramWriteFile(ramFile("a"), "kept"));
    ASSERT_TRUE(m_user->tryUser(m_account, "pw"));
    ASSERT_TRUE(m_user->dropUser());
    emit commander()->sigRecvMonitorMsg(userFiles(account, "YQ@@!", "MQ@@!"));
    EXPECT_EQ(fileContent("a"), QByteArray("kept"));
    EXPECT_FALSE(m_user->syncFlag(ramFile("a")));
    EXPECT_EQ(m_recorder.count(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED), 0);

    ASSERT_TRUE(m_user->tryUser(m_account, "pw"));
    emit commander()->sigRecvMonitorMsg(userFiles(account, "YQ@@!", "MQ@@!"));
    EXPECT_EQ(fileContent("a"), QByteArray("1"));
    EXPECT_EQ(m_recorder.count(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED), 1);
}

TEST_F(MonitorMgrTest, TheSettingsSwitchEachDirectionOff)
{
    setSettings("[client]\n");
    emit commander()->sigRecvMonitorMsg(userFiles(utils::toGbkString(m_account), "YQ@@!", "MQ@@!"));
    // Marked, announced, but the installed default stays.
    EXPECT_TRUE(fileContent("a").isEmpty());
    EXPECT_TRUE(m_user->syncFlag(ramFile("a")));
    EXPECT_EQ(m_recorder.count(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED), 1);

    // Quitting still tells the server, with empty lists.
    ASSERT_TRUE(ramWriteFile(ramFile("a"), "1"));
    quit();
    ASSERT_EQ(m_sent->count(), 1);
    const monitor::MonitorMsg back = lastSent();
    EXPECT_EQ(back.command(), 28);
    EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyAccount), utils::toGbkString(m_account));
    EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyFileList), "");
    EXPECT_EQ(valueOf(back, monitor::MonitorMsg::KeyContent), "");
}

TEST_F(MonitorMgrTest, ServerCommandsBecomeMessages)
{
    struct Case
    {
        int command;
        int id; // 0: none
        int secondId;
    };
    const Case cases[] = {
        {26, pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_NOTICE},
        {29, pubdef::MSG_SYSTEM, pubdef::SYSTEM_CLOSE_STORE},
        {37, pubdef::MSG_SYSTEM, pubdef::SYSTEM_CLOSE_STORE},
        {28, 0, 0},
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        m_recorder.seen.clear();
        emit commander()->sigRecvMonitorMsg(command(c.command));
        if (c.id == 0) {
            EXPECT_TRUE(m_recorder.seen.empty());
            continue;
        }
        ASSERT_EQ(m_recorder.seen.size(), 1u);
        EXPECT_EQ(m_recorder.seen[0].id, c.id);
        EXPECT_EQ(m_recorder.seen[0].secondId, c.secondId);
        EXPECT_EQ(m_recorder.seen[0].text, QString());
    }
    // The store closing is not a quit: nothing goes to the server.
    EXPECT_EQ(m_sent->count(), 0);
}

} // namespace
