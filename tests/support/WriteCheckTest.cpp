// The run-time check of the one writer, preloaded into a program as the
// desktop tests preload it into kxterminal: each way to write a file that
// the rule forbids is told, the writer's own steps and the named exceptions
// are not.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "support/WriteCheck.h"

namespace {

struct ProbeRun
{
    int exitCode = -1;
    QStringList faults;
    bool on = false;
};

class WriteCheckTest : public kxtest::TempDirTest
{
protected:
    // The probe writing one way in a data folder of its own, checked or not.
    ProbeRun probe(const QString &way, bool checked = true)
    {
        const QString data = dirPath() + "/data" + QString::number(m_runs++);
        QDir().mkpath(data);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("KX_TEST_WRITE_CHECK"));
        if (checked)
            kxtest::turnOnWriteCheck(environment, data);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KX_WRITE_CHECK_PROBE), {way, data, dirPath()});
        ProbeRun run;
        if (!process.waitForFinished(kxtest::kEventTimeoutMs)) {
            process.kill();
            process.waitForFinished(kxtest::kEventTimeoutMs);
            return run;
        }
        const QByteArray errors = process.readAllStandardError();
        // Only what the probe wrote once it began, not the old file it
        // writes first through the writer.
        const QByteArray begun = "probe: begins\n";
        const int at = errors.indexOf(begun);
        kxtest::WriteCheckVerdict verdict;
        run.on = verdict.read(kxtest::kWriteCheckAsked + errors.left(at), true).isEmpty();
        run.faults = verdict.read(errors.mid(at + begun.size()), true);
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return run;
    }

    int m_runs = 0;
};

TEST_F(WriteCheckTest, EveryWriteOutsideTheWriterIsToldAndNothingElse)
{
    const struct
    {
        const char *way;
        // What the one line told names; empty when nothing is told.
        const char *told;
    } cases[] = {
        {"the writer", ""},
        {"a QFile for writing", "open "},
        {"a QFile to append", "open "},
        {"a QFile for reading", ""},
        {"a file stream", "fopen "},
        {"fopen for writing", "fopen "},
        {"fopen for reading", ""},
        {"a file system copy", "/users/pages.xml.copy"},
        {"a file system resize", "truncate "},
        // Qt's copy fills an unnamed file, syncs it and links it to the
        // name, as the writer does: the run cannot tell it apart, the
        // source rule names it.
        {"QFile::copy", ""},
        {"QFile::resize", "truncate "},
        {"a rename", "rename "},
        {"QFile::rename", "rename "},
        {"the quote store, moved aside", ""},
        {"a damaged quote store, moved aside", ""},
        {"a log", ""},
        {"a download resumed", ""},
        {"a file outside", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        const ProbeRun run = probe(QString::fromUtf8(c.way));
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.on);
        if (*c.told == '\0') {
            EXPECT_EQ(run.faults, QStringList()) << run.faults.join('\n').toStdString();
        } else {
            ASSERT_FALSE(run.faults.isEmpty());
            EXPECT_TRUE(run.faults.front().contains(QString::fromUtf8(c.told)))
                << run.faults.join('\n').toStdString();
        }
    }
}

// A program that does not check at all fails the verdict as soon as its
// main has run: a breach it would have told is not missed in silence.
TEST_F(WriteCheckTest, AProgramNotCheckedIsAFault)
{
    const ProbeRun run = probe(QStringLiteral("a QFile for writing"), false);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.on);

    kxtest::WriteCheckVerdict verdict;
    EXPECT_EQ(verdict.read(kxtest::kWriteCheckAsked, false), QStringList());
    EXPECT_EQ(verdict.read("", true), QStringList {"Write outside the writer: the check was not on"});
    // Told once.
    EXPECT_EQ(verdict.read("", true), QStringList());
    // Not asked for, not missed.
    EXPECT_EQ(kxtest::WriteCheckVerdict().read("release fault: x\n", true), QStringList());
}

// The standard error is read as it comes: a line in two pieces is told once,
// whole.
TEST_F(WriteCheckTest, ALineReadInPiecesIsToldWhole)
{
    kxtest::WriteCheckVerdict verdict;
    EXPECT_EQ(verdict.read("write check: on for /d and /p\nwrite outside the wri", true), QStringList());
    EXPECT_EQ(verdict.read("ter: open /d/users/a.xml\n", true),
              QStringList {"Write outside the writer: open /d/users/a.xml"});
}

} // namespace
