/*
 * Runs whole installs on a scratch install tree with a real client process and checks how each one
 * ends: files replaced, put off, rolled back, or left for the next start to recover. A test stages
 * downloads, starts the client and calls install() with a list made from the staged files; the
 * tree, the prompter's records and the log then tell what happened. The client has to run before
 * install(), which otherwise puts the update off. Clients started by an install are ended through
 * the tree that knows them, before that tree is replaced.
 */
#include "update/UpdateInstaller.h"

#include <algorithm>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "InstallFixture.h"
#include "platform/ProcessControl.h"
#include "support/CapturingAppender.h"
#include "support/FolderSyncFault.h"
#include "support/TempDir.h"
#include "update/UpdateLog.h"
#include "UpdateTestSupport.h"

namespace {

using namespace client2::update;
using kxtest::InstallTree;

// Some tests swap m_tree for a tree in a subfolder. makeInstaller() and installList() read m_tree
// when called, so they have to be called after the swap.
class UpdateInstallerTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_tree = std::make_unique<InstallTree>(dirPath());
    }

    // Two kinds of process may be left, even after a failed assertion: clients the installer
    // started, which the tree ends, and the test's own m_client. QProcess::kill() sends SIGKILL,
    // so a client that ignores SIGTERM goes too.
    void TearDown() override
    {
        m_tree->endStartedClients();
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(kxtest::kEventTimeoutMs);
        }
    }

    // A second installer on the same folders plays the next start of the updater: it knows of the
    // first one's work by what is on the disk.
    std::unique_ptr<UpdateInstaller> makeInstaller()
    {
        return std::make_unique<UpdateInstaller>(log4cxx::Logger::getLogger(kUpdateLoggerName),
                                                 *m_test.context, m_tree->install(), m_tree->temp(),
                                                 m_tree->backup(), InstallTree::kClient, "true");
    }

    // The install list of the staged downloads.
    std::vector<FileInfo> installList() const
    {
        std::vector<FileInfo> list;
        for (const auto &file : m_tree->newFiles()) {
            // Staged with the other new files but kept out of the list, so install() does not
            // learn of it from here.
            if (file.first == "readme.txt")
                continue;
            FileInfo info;
            // Listed paths start with a slash and staged names do not: bin/a.dll becomes
            // /bin/a.dll.
            info.path = "/" + file.first.toStdString();
            info.digest = QCryptographicHash::hash(file.second, QCryptographicHash::Sha1).toStdString();
            info.size = file.second.size();
            list.push_back(info);
        }
        return list;
    }

    // The state is asked first because waitForFinished() returns false for a process that has
    // already ended.
    bool clientEnded()
    {
        return m_client.state() == QProcess::NotRunning || m_client.waitForFinished(kxtest::kEventTimeoutMs);
    }

    kxtest::LogCapture m_log {{kUpdateLoggerName}};
    // The prompter answers for the user and records questions, boxes and notes. The records add up
    // over a loop unless a test clears them.
    kxtest::TestUpdateContext m_test;
    std::unique_ptr<InstallTree> m_tree;
    QProcess m_client;
};

TEST_F(UpdateInstallerTest, ClientIsEndedFilesReplacedAndClientStartedAgain)
{
    for (bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "client ignores SIGTERM" : "client ends politely");
        // A tree for each round keeps its record of starts apart, so the count of two below holds
        // in both rounds.
        m_tree = std::make_unique<InstallTree>(dirPath() + (ignoresTerm ? "/stubborn" : "/polite"));
        m_tree->stageDownloads();
        ASSERT_TRUE(m_tree->startClient(m_client, ignoresTerm));
        // The stubborn client uses up the whole wait before it is ended by force, so its wait is
        // short; the polite one gets ample time.
        m_test.context->settings.politeEndWaitMs = ignoresTerm ? 200 : 5000;

        EXPECT_EQ(makeInstaller()->install(installList()), kExitOk);
        ASSERT_TRUE(clientEnded());
        // Qt reports CrashExit for a process ended by a signal, and that is how both clients end,
        // politely or by force.
        EXPECT_EQ(m_client.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(m_tree->isWhollyNew());
        EXPECT_FALSE(QFileInfo::exists(m_tree->temp()));
        EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
        // Started by the user (OLD), then by the updater (NEW), which logs
        // its start in its own time.
        ASSERT_TRUE(kxtest::waitUntil([this] { return m_tree->starts().size() >= 2; }));
        // The wait above is content with two or more starts; the exact count here also catches a
        // client started twice.
        const QStringList starts = m_tree->starts();
        ASSERT_EQ(starts.size(), 2);
        EXPECT_TRUE(starts[1].endsWith(" NEW"));
        m_tree->endStartedClients();
    }
    EXPECT_EQ(m_test.prompter->questions, 2);
    EXPECT_TRUE(m_test.prompter->informed.isEmpty());
    // The notes that came with the update, once per install.
    EXPECT_EQ(m_test.prompter->notes,
              QStringList(
                  {dirPath() + "/polite/install/update.info", dirPath() + "/stubborn/install/update.info"}));
}

// Putting the update off is no error: the exit code is kExitOk, and the tree and the downloads
// stay as they were. The first case relies on m_client not having been started yet.
TEST_F(UpdateInstallerTest, NothingIsTouchedUnlessTheRunningClientMayBeEnded)
{
    struct Case
    {
        const char *what;
        bool running;
        bool answer;
        const char *log;
    };
    const Case cases[] = {
        {"client not running", false, true, "客户端未运行，下次执行升级。"},
        {"user says no", true, false, "用户选择不立即升级."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_tree->stageDownloads();
        if (c.running) {
            ASSERT_TRUE(m_tree->startClient(m_client));
        }
        m_test.prompter->restartAnswer = c.answer;
        EXPECT_EQ(makeInstaller()->install(installList()), kExitOk);
        EXPECT_TRUE(m_log.contains(c.log));
        EXPECT_TRUE(m_tree->isWhollyOld());
        // The downloads wait for the next run.
        EXPECT_TRUE(QFileInfo::exists(m_tree->temp() + "/bin/a.dll"));
        EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
        if (c.running) {
            EXPECT_EQ(m_client.state(), QProcess::Running);
            m_client.kill();
            m_client.waitForFinished(kxtest::kEventTimeoutMs);
        }
    }
}

// Each case breaks one point of the install, by the fault hook, by a changed tree or by a failing
// folder sync. The user must get exactly one box, and no backup may remain, since the rollback is
// complete.
TEST_F(UpdateInstallerTest, FailedInstallLeavesTheOldVersionWhole)
{
    struct Case
    {
        const char *what;
        // Which file step fails; empty for none.
        QString step;
        // The step fails for this file alone: replace with kxterminal lets bin/a.dll through
        // first, so there is something to roll back.
        QString file;
        // Prepare something else that goes wrong.
        std::function<void(InstallTree &)> spoil;
        int exitCode;
        QString box;
        // False when the fault is found before the client is ended; the client must then run on
        // and no second one may start.
        bool clientEnded;
        // Permissions do not stop root; such a case only runs for others.
        bool needsUnprivileged = false;
    };
    // Armed by a case, for its install only.
    std::unique_ptr<kxtest::FolderSyncFault> syncFault;
    const Case cases[] = {
        {"the journal is not on the disk: nothing may be replaced",
         {},
         {},
         [&syncFault](InstallTree &tree) {
             // Made here and not with the table, because the journal's path depends on the tree,
             // which is new for each case.
             syncFault = std::make_unique<kxtest::FolderSyncFault>(tree.backup() + "/journal");
         },
         kExitInstallFailed,
         "备份安装旧版本失败,请重试!",
         true},
        {"target in a read-only folder",
         {},
         {},
         [](InstallTree &tree) { InstallTree::setMode(tree.install() + "/bin", 0555); },
         kExitInstallFailed,
         "更新安装文件失败,请关闭客户端后重试!",
         true,
         true},
        {"copy fails half way",
         "replace",
         "kxterminal",
         {},
         kExitInstallFailed,
         "更新安装文件失败,请关闭客户端后重试!",
         true},
        {"first target cannot be replaced",
         "replace",
         "bin/a.dll",
         {},
         kExitInstallFailed,
         "更新安装文件失败,请关闭客户端后重试!",
         true},
        {"backup fails", "backup", "kxterminal", {}, kExitInstallFailed, "备份安装旧版本失败,请重试!", true},
        {"a folder where a file is listed",
         {},
         {},
         [](InstallTree &tree) {
             QFile::remove(tree.install() + "/bin/a.dll");
             // The inner folder keeps a.dll from being empty, so a plain rmdir could not clear it
             // away.
             QDir().mkpath(tree.install() + "/bin/a.dll/inner");
         },
         kExitInstallFailed,
         "备份安装旧版本失败,请重试!",
         true},
        {"downloaded file missing",
         {},
         {},
         [](InstallTree &tree) { QFile::remove(tree.temp() + "/bin/a.dll"); },
         kExitInstallFailed,
         "更新安装文件失败,请关闭客户端后重试!",
         false},
        {"new client program does not start",
         {},
         {},
         [](InstallTree &tree) { kxtest::writeFile(tree.temp() + "/kxterminal", "not a program"); },
         kExitInstallFailed,
         "更新文件失败，已经恢复到升级前版本。",
         true},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsUnprivileged && geteuid() == 0)
            continue;
        m_tree = std::make_unique<InstallTree>(dirPath() + "/case" + QString::number(index++));
        m_test.prompter->informed.clear();
        m_tree->stageDownloads();
        if (c.spoil)
            c.spoil(*m_tree);
        // Read before the install: this case spoils the installed tree itself, so the comparison
        // with the old version cannot hold for it.
        const bool folderCase = QFileInfo(m_tree->install() + "/bin/a.dll").isDir();
        ASSERT_TRUE(m_tree->startClient(m_client));
        auto installer = makeInstaller();
        // The hook returns false to make a step fail and true to let it go on.
        installer->setFaultHook(
            [&c](const QString &step, const QString &file) { return !(step == c.step && file == c.file); });

        EXPECT_EQ(installer->install(installList()), c.exitCode);
        if (syncFault) {
            // Proves that the fault was met, so the refusal comes from the sync and not from
            // something else.
            EXPECT_EQ(syncFault->failures(), 1);
            syncFault.reset();
            // The journal is there; only its place on the disk is not sure.
            EXPECT_TRUE(m_log.contains("journal " + m_tree->backup().toStdString()
                                       + "/journal written, but not known to be on the disk"));
        }
        EXPECT_EQ(m_test.prompter->informed, QStringList({c.box}));
        if (!folderCase) {
            EXPECT_TRUE(m_tree->isWhollyOld());
        }
        EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
        if (c.clientEnded) {
            // Ended for the install, and started again in its old version.
            ASSERT_TRUE(clientEnded());
            // The result is not looked at here; if the wait runs out, the count of starts below
            // fails.
            kxtest::waitUntil([this] { return m_tree->starts().size() >= 2; });
            const QStringList starts = m_tree->starts();
            ASSERT_EQ(starts.size(), 2);
            EXPECT_TRUE(starts[1].endsWith(" OLD"));
        } else {
            EXPECT_EQ(m_client.state(), QProcess::Running);
            // A detached start returns once the program runs, so a start
            // made by the install would show now: no client program runs but
            // the test's own.
            std::vector<qint64> others = platform::findProcessesByExecutable(m_tree->clientPath());
            others.erase(std::remove(others.begin(), others.end(), m_client.processId()), others.end());
            EXPECT_TRUE(others.empty());
            EXPECT_EQ(m_tree->starts().size(), 1);
        }
        m_tree->endStartedClients();
        m_client.kill();
        m_client.waitForFinished(kxtest::kEventTimeoutMs);
        // Undoes the read-only case, as files in a folder without write permission could not be
        // removed when the test folder is cleared.
        InstallTree::setMode(m_tree->install() + "/bin", 0755);
    }
}

TEST_F(UpdateInstallerTest, FailedRecoveryKeepsTheBackupForTheNextStart)
{
    m_tree->stageDownloads();
    ASSERT_TRUE(m_tree->startClient(m_client));
    auto installer = makeInstaller();
    // The second file fails, and so does putting the first one back.
    installer->setFaultHook([](const QString &step, const QString &file) {
        return !((step == "replace" && file == "kxterminal") || step == "restore");
    });
    // bin/a.dll has been replaced when kxterminal fails, and each restore fails too, so the tree
    // stays mixed. The journal and the backup must outlive this, or the old library would be lost.
    EXPECT_EQ(installer->install(installList()), kExitRecoveryFailed);
    EXPECT_TRUE(m_test.prompter->informed.contains("恢复旧版本备份失败,请重试!"));
    EXPECT_TRUE(m_log.contains("recover install failed:"));
    EXPECT_TRUE(QFileInfo::exists(installer->journalPath()));
    EXPECT_EQ(kxtest::readFile(m_tree->install() + "/bin/a.dll"), QByteArray("new library"));

    // The next start puts it back.
    auto next = makeInstaller();
    // This installer has no fault hook, so the restore that failed before now goes through, guided
    // by the journal.
    EXPECT_TRUE(next->recoverInterrupted());
    EXPECT_TRUE(m_tree->isWhollyOld());
    EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
}

TEST_F(UpdateInstallerTest, BackupWithoutJournalIsDropped)
{
    // A crash while backing up: nothing was replaced yet.
    ASSERT_TRUE(kxtest::writeFile(m_tree->backup() + "/bin/a.dll", "partial"));
    // Without a journal the backup is not copied back: the text "partial" would otherwise land in
    // bin/a.dll and the tree would no longer be wholly old.
    EXPECT_TRUE(makeInstaller()->recoverInterrupted());
    EXPECT_FALSE(QFileInfo::exists(m_tree->backup()));
    EXPECT_TRUE(m_tree->isWhollyOld());
}

} // namespace
