// A whole update by kxupdate as a child process: a running client program
// (the dummy program), the loopback update server, and faults on the way.
// After every run the installation is wholly old or wholly new, and nothing
// beside it was touched.
#include <gtest/gtest.h>

#include <QDir>

#include "InstallFixture.h"
#include "peers/update/UpdatePeer.h"
#include "ProgramRun.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "UpdateTestSupport.h"

namespace {

using kxpeer::UpdatePeer;
using kxtest::InstallTree;

// SetUp() starts only the server; each test then calls prepare(), which needs its port for the
// server list. prepare() may be called repeatedly in one test: it replaces the tree and the run,
// while the server and the client process object are reused and have to be reset there.
class KxUpdateInstallProgramTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(m_peer.start());
    }

    void TearDown() override
    {
        // m_tree is still null when a test stops before prepare() has built it.
        if (m_tree)
            m_tree->endStartedClients();
        if (m_client.state() != QProcess::NotRunning) {
            // Killed rather than asked to end, since prepare() can start a client that ignores
            // SIGTERM.
            m_client.kill();
            m_client.waitForFinished(kxtest::kEventTimeoutMs);
        }
    }

    // A fresh installation with its client program running, and the
    // server offering the new version plus a 1000-byte file.
    void prepare(const QString &name, bool clientIgnoresTerm = false)
    {
        // One QProcess serves every round and cannot start a program while its previous one runs.
        // After a failed update the client is still running, so it is ended here first.
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(kxtest::kEventTimeoutMs);
        }
        const QString root = dirPath() + "/" + name;
        m_tree = std::make_unique<InstallTree>(root);
        m_run = std::make_unique<kxtest::ProgramRun>(root);
        // Replaces the "no" set by ProgramRun's constructor. ProgramRun::start() hands the
        // environment to the process, so later inserts take effect from the next start.
        m_run->environment().insert("KX_UPDATE_RESTART_ANSWER", "yes");
        ASSERT_TRUE(kxtest::writeServerList(m_run->clientDirectory(),
                                            {{"127.0.0.1", QString::number(m_peer.port())}}));
        std::vector<UpdatePeer::Entry> entries;
        // The tree's names are relative while the server's paths begin with "/": "bin/a.dll" is
        // offered as "/bin/a.dll".
        for (const auto &file : m_tree->newFiles())
            entries.push_back(UpdatePeer::entryOf("/" + file.first.toUtf8(), file.second));
        entries.push_back(UpdatePeer::entryOf("/data/big.bin", bigFile()));
        m_peer.setEntries(entries);
        // Without this, stray pieces set up by one fault case would also be sent in the next.
        m_peer.setExtraPieces({});
        m_peer.frames().clearRecords();
        ASSERT_TRUE(m_tree->startClient(m_client, clientIgnoresTerm));
    }

    // The letters repeat every 26 bytes, so a download resumed at the wrong place shows up: byte
    // 300 must be 'o' (300 % 26 = 14), whereas starting over at that point would put an 'a' there.
    static QByteArray bigFile()
    {
        QByteArray bytes;
        for (int i = 0; i < 1000; ++i)
            bytes.append(char('a' + i % 26));
        return bytes;
    }

    std::vector<UpdatePeer::Asked> lastRequest() const
    {
        // With no request recorded the result is empty, as back() on an empty vector is undefined.
        const auto requests = m_peer.requests();
        return requests.empty() ? std::vector<UpdatePeer::Asked>() : requests.back();
    }

    bool clientEnded()
    {
        // The state is tested first because waitForFinished() returns false for a process that has
        // already ended.
        return m_client.state() == QProcess::NotRunning || m_client.waitForFinished(kxtest::kEventTimeoutMs);
    }

    UpdatePeer m_peer;
    std::unique_ptr<InstallTree> m_tree;
    std::unique_ptr<kxtest::ProgramRun> m_run;
    QProcess m_client;
};

TEST_F(KxUpdateInstallProgramTest, NewChangedAndResumedFilesAreInstalledAndTheClientRestarted)
{
    for (bool stubborn : {false, true}) {
        SCOPED_TRACE(stubborn ? "client ignores SIGTERM" : "client ends politely");
        prepare(stubborn ? "stubborn" : "polite", stubborn);
        // A client that ignores SIGTERM uses up the whole wait for its end, so the 3000 ms from
        // ProgramRun are cut to 300.
        if (stubborn)
            m_run->environment().insert("KX_UPDATE_END_WAIT_MS", "300");
        // An earlier run got 300 bytes of the big file under the same list.
        ASSERT_TRUE(kxtest::writeFile(m_tree->temp() + "/data/big.bin", bigFile().left(300)));
        // The stored list is built from the same bytes as the server's entry for this file, so
        // both describe the same version and the 300 bytes can be continued.
        QByteArray versionFile
            = UpdatePeer::fileListMessage({UpdatePeer::entryOf("/data/big.bin", bigFile())}, 0);
        // version.dat holds the list message without its last 4 bytes.
        versionFile.chop(4);
        ASSERT_TRUE(kxtest::writeFile(m_tree->temp() + "/version.dat", versionFile));

        EXPECT_EQ(m_run->run(m_run->arguments("true", InstallTree::kClient)), 0);

        // The unchanged file is not asked for; the partial one from its 300 bytes.
        std::map<QByteArray, qint32> asked;
        // Collected in a map, so the comparison does not depend on the order in which the files
        // were asked for.
        for (const UpdatePeer::Asked &entry : lastRequest())
            asked[entry.path] = entry.held;
        EXPECT_EQ(asked,
                  (std::map<QByteArray, qint32> {{"/bin/a.dll", 0},
                                                 {"/data/big.bin", 300},
                                                 {"/kxterminal", 0},
                                                 {"/new/dir/b.txt", 0},
                                                 {"/update.info", 0}}));
        // Waiting also lets m_client notice the exit; a QProcess does not update its state until
        // its events are handled.
        ASSERT_TRUE(clientEnded());
        EXPECT_TRUE(m_tree->isWhollyNew());
        EXPECT_EQ(kxtest::readFile(m_tree->install() + "/data/big.bin"), bigFile());
        EXPECT_FALSE(QFileInfo::exists(m_tree->temp()));
        EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
        // The first start is the one made by prepare(), the second the restart by the updater. The
        // new client records its start in its own time, possibly after kxupdate has exited, hence
        // the wait.
        ASSERT_TRUE(kxtest::waitUntil([this] { return m_tree->starts().size() == 2; }));
        EXPECT_TRUE(m_tree->starts()[1].endsWith(" NEW"));
        const QString log = m_run->log();
        EXPECT_TRUE(log.contains("</data/big.bin> not complete[300/1000]."));
        EXPECT_TRUE(log.contains("升级成功。"));
        // The restarted client outlives the updater and is not the process held by m_client, so it
        // is ended before the next round replaces m_tree.
        m_tree->endStartedClients();
    }
}

TEST_F(KxUpdateInstallProgramTest, ServerFaultsLeaveTheInstallationAsItWas)
{
    struct Case
    {
        const char *what;
        // Changes what the server offers after prepare() has set it to good content.
        std::function<void(UpdatePeer &)> script;
        int exitCode;
        bool installed;
        const char *log;
    };
    const Case cases[] = {
        {"digest that never matches",
         [](UpdatePeer &peer) {
             // The digest of the first entry is replaced while its content stays the same, so each
             // new download of that file fails the check again.
             auto entries = peer.entries();
             entries[0].digest = QByteArray(20, '\x01');
             peer.setEntries(entries);
         },
         4, false, "failed their check 3 times"},
        {"pieces for paths nobody asked for",
         [](UpdatePeer &peer) {
             peer.setExtraPieces(
                 {UpdatePeer::updateFrame(0x1104, UpdatePeer::pieceMessage("/evil.txt", "e", 1, 0, 1)),
                  UpdatePeer::updateFrame(0x1104, UpdatePeer::pieceMessage("/../x", "x", 1, 0, 1))});
         },
         0, true, "Piece of </evil.txt> which was not asked for, dropped."},
        {"a path out of the installation",
         [](UpdatePeer &peer) {
             // One bad path is enough to have the whole list refused: the valid entries before it
             // are not installed either.
             auto entries = peer.entries();
             entries.push_back(UpdatePeer::entryOf("/../x", "outside"));
             peer.setEntries(entries);
         },
         4, false, "Refused file list"},
    };
    int index = 0;
    // Each case gets its own directory (fault0, fault1, fault2), so leftovers of one cannot affect
    // the checks of the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prepare("fault" + QString::number(index++));
        // Two retries after the first attempt make the "3 times" expected in the log.
        m_run->environment().insert("KX_UPDATE_DIGEST_RETRIES", "2");
        // Has to follow prepare(), which resets both the entries and the extra pieces.
        c.script(m_peer);
        EXPECT_EQ(m_run->run(m_run->arguments("false", InstallTree::kClient)), c.exitCode);
        EXPECT_TRUE(m_run->log().contains(c.log));
        if (c.installed) {
            EXPECT_TRUE(m_tree->isWhollyNew());
            EXPECT_FALSE(QFileInfo::exists(m_tree->install() + "/evil.txt"));
        } else {
            EXPECT_TRUE(m_tree->isWhollyOld());
            // Never asked to end: the client program runs on.
            EXPECT_EQ(m_client.state(), QProcess::Running);
        }
        // Seen from root/install, the path "/../x" would end up as root/x.
        EXPECT_FALSE(QFileInfo::exists(m_tree->root() + "/x"));
        EXPECT_FALSE(QFileInfo::exists(m_tree->install() + "/update_temp/evil.txt"));
        m_tree->endStartedClients();
    }
}

TEST_F(KxUpdateInstallProgramTest, UpdaterKilledBetweenTwoFilesIsUndoneAtTheNextStart)
{
    prepare("killed");
    // A pause between two files, long enough to be caught in it: far longer
    // than the wait for it.
    m_run->environment().insert("KX_UPDATE_INSTALL_STEP_MS", QString::number(10 * kxtest::kEventTimeoutMs));
    // start() returns while the updater is still running, which run() would not; the test has to
    // act in the middle of the install.
    m_run->start(m_run->arguments("false", InstallTree::kClient));
    const QString journal = m_tree->backup() + "/journal";
    // Both conditions are needed: the journal shows that an install is under way, the new library
    // that its first step is done. The updater is then in the pause before the next file.
    ASSERT_TRUE(kxtest::waitUntil([this, &journal] {
        return QFileInfo::exists(journal)
            && kxtest::readFile(m_tree->install() + "/bin/a.dll") == m_tree->newFiles().at("bin/a.dll");
    }));
    // kill() sends SIGKILL, which cannot be caught, so the updater has no chance to tidy up and
    // leaves its backup and journal behind.
    m_run->process().kill();
    m_run->process().waitForFinished(kxtest::kEventTimeoutMs);
    // The updater ends the client before it replaces files, so the client is gone although the
    // install was cut short. The next run relies on that.
    ASSERT_TRUE(clientEnded());
    // Half done: the library is new, the program still old.
    EXPECT_EQ(kxtest::readFile(m_tree->clientPath()), m_tree->oldFiles().at(InstallTree::kClient));

    // Run again, with the client program not running: the half install is
    // undone and nothing new is installed.
    m_run->environment().insert("KX_UPDATE_INSTALL_STEP_MS", "0");
    EXPECT_EQ(m_run->run(m_run->arguments("false", InstallTree::kClient)), 0);
    EXPECT_TRUE(m_tree->isWhollyOld());
    EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
    const QString log = m_run->log();
    EXPECT_TRUE(log.contains("上次安装没有完成，恢复旧版本。"));
    EXPECT_TRUE(log.contains("客户端未运行，下次执行升级。"));

    // And once the client runs again, the update goes through from what was
    // downloaded.
    m_peer.frames().clearRecords();
    ASSERT_TRUE(m_tree->startClient(m_client));
    EXPECT_EQ(m_run->run(m_run->arguments("false", InstallTree::kClient)), 0);
    EXPECT_TRUE(m_tree->isWhollyNew());
    // A run that downloads sends one 0x1103 frame. None since the records were cleared means that
    // the files already in the temporary folder were used.
    EXPECT_TRUE(m_peer.frames().framesOfType(0x1103).empty());
}

} // namespace
