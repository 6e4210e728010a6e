/*
 * Tests finding, ending and starting programs against real child processes. Each test copies a
 * dummy program into its own temporary folder, starts it from there and looks it up by the path of
 * that copy, so other running programs cannot match. QProcess watches the children from outside
 * and confirms what the platform functions report.
 */
#include "platform/ProcessControl.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace {

class ProcessControlTest : public kxtest::TempDirTest
{
protected:
    // A copy of the dummy program in the temporary folder, as a client
    // program stands in its install directory.
    QString copyDummy(const QString &name)
    {
        const QString path = filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KX_DUMMY_PROCESS), path));
        return path;
    }

    // A started process may not have reached its own code yet. Waiting for its first output as
    // well makes sure it has got that far before a test sends it anything.
    static bool startAndWait(QProcess &process, const QString &program, const QStringList &arguments = {})
    {
        process.start(program, arguments);
        return process.waitForStarted(kxtest::kEventTimeoutMs)
            && process.waitForReadyRead(kxtest::kEventTimeoutMs);
    }
};

TEST_F(ProcessControlTest, FindsTheProgramByItsExecutableAndEndsItPolitely)
{
    const QString client = copyDummy("kxterminal");
    // The same binary under a second name: a search that went by content instead of path would
    // return both processes.
    const QString other = copyDummy("kxother");
    QProcess running;
    QProcess elsewhere;
    ASSERT_TRUE(startAndWait(running, client));
    ASSERT_TRUE(startAndWait(elsewhere, other));

    bool ok = false;
    EXPECT_EQ(platform::findProcessesByExecutable(client, &ok), std::vector<qint64>({running.processId()}));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(platform::findProcessesByExecutable(filePath("missing")).empty());

    EXPECT_TRUE(platform::endProcess(running.processId(), kxtest::kEventTimeoutMs, kxtest::kEventTimeoutMs));
    ASSERT_TRUE(running.waitForFinished(kxtest::kEventTimeoutMs));
    // QProcess reports a death by signal as CrashExit, so this is the expected result of a polite
    // end too, not a sign of a fault.
    EXPECT_EQ(running.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(platform::findProcessesByExecutable(client).empty());
    // The other program was left alone.
    EXPECT_EQ(elsewhere.state(), QProcess::Running);
    // Still running by design, so it has to be stopped here, before the temporary folder goes.
    elsewhere.kill();
    elsewhere.waitForFinished(kxtest::kEventTimeoutMs);
}

TEST_F(ProcessControlTest, ProgramThatIgnoresTheRequestIsKilled)
{
    const QString client = copyDummy("kxterminal");
    QProcess stubborn;
    ASSERT_TRUE(startAndWait(stubborn, client, {"--ignore-term"}));
    QElapsedTimer timer;
    timer.start();
    // The polite wait is the point here, and short: the program is killed
    // once it is over, not before.
    EXPECT_TRUE(platform::endProcess(stubborn.processId(), 200, kxtest::kEventTimeoutMs));
    // An end before 200 ms would mean the program was killed without getting its time to react.
    EXPECT_GE(timer.elapsed(), 200);
    ASSERT_TRUE(stubborn.waitForFinished(kxtest::kEventTimeoutMs));
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(platform::isProcessAlive(stubborn.processId()));
}

TEST_F(ProcessControlTest, ProgramReplacedOnDiskIsStillFound)
{
    const QString client = copyDummy("kxterminal");
    QProcess running;
    ASSERT_TRUE(startAndWait(running, client));
    ASSERT_TRUE(kxtest::writeFile(filePath("new"), "new version"));
    // Renaming swaps the directory entry while the process keeps running the old file, which no
    // longer has a name. Writing into the file in place would not do, as Linux refuses that for a
    // running program.
    ASSERT_EQ(::rename(QFile::encodeName(filePath("new")).constData(), QFile::encodeName(client).constData()),
              0);
    EXPECT_EQ(platform::findProcessesByExecutable(client), std::vector<qint64>({running.processId()}));
    running.kill();
    running.waitForFinished(kxtest::kEventTimeoutMs);
}

TEST_F(ProcessControlTest, DetachedStartReportsWhetherTheProgramRuns)
{
    const QString client = copyDummy("kxterminal");
    qint64 pid = 0;
    ASSERT_TRUE(platform::startDetachedProcess(client, {}, dirPath(), &pid));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(platform::isProcessAlive(pid));
    EXPECT_EQ(platform::findProcessesByExecutable(client), std::vector<qint64>({pid}));
    EXPECT_TRUE(platform::endProcess(pid, kxtest::kEventTimeoutMs, kxtest::kEventTimeoutMs));
    EXPECT_FALSE(platform::isProcessAlive(pid));

    ASSERT_TRUE(kxtest::writeFile(filePath("text"), "not a program"));
    // With the execute bit set, the start gets past the permission check and fails because the
    // content is no program; the missing file below fails earlier.
    QFile::setPermissions(filePath("text"), QFile::permissions(filePath("text")) | QFileDevice::ExeOwner);
    EXPECT_FALSE(platform::startDetachedProcess(filePath("text"), {}, dirPath()));
    EXPECT_FALSE(platform::startDetachedProcess(filePath("missing"), {}, dirPath()));
}

} // namespace
