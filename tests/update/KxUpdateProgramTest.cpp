// kxupdate as the client program starts it: a child process with five
// arguments, talking to the loopback update server.
#include <gtest/gtest.h>

#include <QDir>

#include "peers/update/UpdatePeer.h"
#include "platform/LocalServerGuard.h"
#include "ProgramRun.h"
#include "support/TempDir.h"
#include "UpdateTestSupport.h"

namespace {

using kxpeer::UpdatePeer;

// The version frame of "123", made with Python's struct and zlib (see
// tests/peers/update/UpdatePeerTest.cpp).
const char *kVersionFrame = "0000001E00000000000011055A695065446954789C636060603634320600013D009A";

// Every test gets a running server and a ProgramRun whose list points to it. The server starts
// first because the list needs its port.
class KxUpdateProgramTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(m_peer.start());
        m_peer.setEntries({UpdatePeer::entryOf("/bin/a.dll", "hello"),
                           UpdatePeer::entryOf("/readme.txt", QByteArray(1000, 'x'))});
        // Directory names in Chinese reach the updater as they are.
        m_run = std::make_unique<kxtest::ProgramRun>(dirPath() + QStringLiteral("/升级 测试"));
        ASSERT_TRUE(kxtest::writeServerList(m_run->clientDirectory(),
                                            {{"127.0.0.1", QString::number(m_peer.port())}}));
    }

    UpdatePeer m_peer;
    std::unique_ptr<kxtest::ProgramRun> m_run;
};

TEST_F(KxUpdateProgramTest, RunsTheExchangeWithFiveArguments)
{
    for (const char *showFlag : {"true", "false"}) {
        SCOPED_TRACE(showFlag);
        // The server lives through both rounds, so its records are cleared to make the front frame
        // and the counts belong to this run.
        m_peer.frames().clearRecords();
        // The client program does not run, so the downloads wait in the
        // temporary folder; each run here starts without them.
        QDir(m_run->installDirectory() + "/update_temp").removeRecursively();
        // Exit code 0 although nothing is installed: downloading and leaving the install for a
        // later run counts as success.
        EXPECT_EQ(m_run->run(m_run->arguments(showFlag)), 0);
        const auto frames = m_peer.frames().frames();
        ASSERT_FALSE(frames.empty());
        // Compares the frame byte for byte as it was sent. toHex() gives lower-case digits, hence
        // toUpper() to match the constant.
        EXPECT_EQ(frames.front().raw.toHex().toUpper(), QByteArray(kVersionFrame));
        EXPECT_EQ(m_peer.frames().framesOfType(0x1103).size(), 1u);
    }
    const QString log = m_run->log();
    EXPECT_TRUE(log.contains("kxupdate started"));
    EXPECT_TRUE(log.contains("send client version<123>"));
    EXPECT_TRUE(log.contains("Send differ file array."));
    EXPECT_TRUE(log.contains("客户端未运行，下次执行升级。"));
}

TEST_F(KxUpdateProgramTest, UnusableCommandLinesEndAtOnce)
{
    struct Case
    {
        const char *what;
        QStringList arguments;
        // Whether a log file is expected. With a wrong number of arguments none is written; once
        // there are five, a bad show flag is logged as well.
        bool logs;
        const char *reason;
    };
    QStringList four = m_run->arguments();
    four.removeLast();
    QStringList six = m_run->arguments();
    six << "extra";
    // The show flag is matched exactly, so neither "TRUE" nor "1" is taken for "true".
    const Case cases[] = {
        {"no arguments", {}, false, "five arguments expected, 0 given"},
        {"four arguments", four, false, "five arguments expected, 4 given"},
        {"six arguments", six, false, "five arguments expected, 6 given"},
        {"show flag in capitals", m_run->arguments("TRUE"), true,
         "the third argument must be \"true\" or \"false\", not \"TRUE\""},
        {"show flag as a digit", m_run->arguments("1"), true, "not \"1\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes hasLog() tell about this run only, not about an earlier case.
        QFile::remove(m_run->clientDirectory() + "log/update.log");
        EXPECT_EQ(m_run->run(c.arguments), 2);
        EXPECT_EQ(m_run->hasLog(), c.logs);
        if (c.logs) {
            EXPECT_TRUE(m_run->log().contains("进度对话框显示标志错误。"));
        }
        // The reason and the usage, for whoever started it by hand.
        EXPECT_TRUE(m_run->errors().contains(c.reason)) << m_run->errors().toStdString();
        EXPECT_TRUE(m_run->errors().contains("usage: ")) << m_run->errors().toStdString();
        EXPECT_TRUE(m_run->errors().contains("true|false"));
    }
    // Covers all the runs above: each ended before it connected to the server.
    EXPECT_EQ(m_peer.frames().connectionCount(), 0);
}

TEST_F(KxUpdateProgramTest, SecondUpdaterForTheSameClientEndsAtOnce)
{
    // Another updater holds the name of this client program.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_run->runtimeDirectory()));
    // Lives in the test process, which therefore needs the same XDG_RUNTIME_DIR as the child;
    // otherwise the two would not meet over the name. It holds the name until the test ends.
    platform::LocalServerGuard other;
    ASSERT_TRUE(other.listen("kxterminal"));

    // Finding another updater at work is not an error: the exit code is 0, and the missing
    // connection shows that it stopped early.
    EXPECT_EQ(m_run->run(m_run->arguments("true", "kxterminal")), 0);
    EXPECT_TRUE(m_run->log().contains("kxupdate started"));
    EXPECT_EQ(m_peer.frames().connectionCount(), 0);

    // One started for another client program runs.
    EXPECT_EQ(m_run->run(m_run->arguments("true", "kxother")), 0);
    // The name is held per client program, so "kxother" runs while "kxterminal" is still taken.
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
}

TEST_F(KxUpdateProgramTest, NoReachableServerIsAFailure)
{
    struct Case
    {
        const char *what;
        QString clientDirectory;
        const char *log;
    };
    // Without its trailing "/" the list path runs into the directory name.
    QString withoutSlash = m_run->clientDirectory();
    // For example, root/client and config/servers.xml join to root/clientconfig/servers.xml, which
    // does not exist.
    withoutSlash.chop(1);
    // A sound list whose port has no listener, so this run gets past reading the list and fails on
    // connecting.
    ASSERT_TRUE(kxtest::writeFile(dirPath() + "/other/config/servers.xml",
                                  QStringLiteral("<servers><update><agent ip='127.0.0.1' port='%1'/></update>"
                                                 "</servers>")
                                      .arg(kxtest::closedPort())
                                      .toUtf8()));
    // ProgramRun sets up logging only in its own client directory. This second one needs a copy,
    // or there would be no log to read below.
    ASSERT_TRUE(QFile::copy(m_run->clientDirectory() + "config/client.log4cxx",
                            dirPath() + "/other/config/client.log4cxx"));
    const Case cases[] = {
        {"server list not found", withoutSlash, "服务器列表为空!"},
        {"server refuses", dirPath() + "/other/", "Connect failed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList arguments = m_run->arguments("false");
        // The client directory is the first of the five arguments; the other four stay as they
        // are.
        arguments[0] = c.clientDirectory;
        EXPECT_EQ(m_run->run(arguments), 3);
        // Logging works with or without the trailing "/", so the log is looked for inside the
        // directory in both cases.
        QFile log(c.clientDirectory + (c.clientDirectory.endsWith('/') ? "" : "/") + "log/update.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(c.log));
    }
}

} // namespace
