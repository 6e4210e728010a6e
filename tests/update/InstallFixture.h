#pragma once

#include <map>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "platform/ProcessControl.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace kxtest {

// An installation of the client program: the dummy program standing in for
// it (marked OLD), a changed library, an unchanged text, and the new version
// of each file (the program marked NEW, a library, a file in new folders).
// Modes differ on purpose: the program 0755, the library 0640, the folder
// 0750, so new files should come out 0640.
class InstallTree
{
public:
    static constexpr const char *kClient = "kxterminal";

    explicit InstallTree(const QString &root)
        : m_root(root)
    {
        QDir().mkpath(install());
        QDir().mkpath(outside());
        // Inherited by every client program started from here on, by the
        // test or by the updater.
        qputenv("KX_DUMMY_LOG", QFile::encodeName(dummyLog()));
        writeFile(outside() + "/keep.txt", "outside");
        m_program = readFile(QStringLiteral(KX_DUMMY_PROCESS));
        m_old = {{kClient, m_program + "OLD"}, {"bin/a.dll", "old library"}, {"readme.txt", "unchanged"}};
        m_new = {{kClient, m_program + "NEW"},
                 {"bin/a.dll", "new library"},
                 {"new/dir/b.txt", "added"},
                 {"readme.txt", "unchanged"},
                 {"update.info", "release notes"}};
        for (const auto &file : m_old)
            writeFile(install() + "/" + file.first, file.second);
        setMode(install() + "/" + kClient, 0755);
        setMode(install() + "/bin/a.dll", 0640);
        setMode(install(), 0750);
    }

    QString root() const { return m_root; }
    QString install() const { return m_root + "/install"; }
    QString temp() const { return install() + "/update_temp"; }
    QString backup() const { return install() + "/install_backup"; }
    QString outside() const { return m_root + "/outside"; }
    QString clientPath() const { return install() + "/" + kClient; }
    QString dummyLog() const { return m_root + "/dummy.log"; }
    const std::map<QString, QByteArray> &newFiles() const { return m_new; }
    const std::map<QString, QByteArray> &oldFiles() const { return m_old; }
    QByteArray program() const { return m_program; }

    // The downloaded files, as the download leaves them (mode 0600, so the
    // program has lost its execute bit).
    void stageDownloads(const QStringList &which = {})
    {
        for (const auto &file : m_new) {
            if (file.first == "readme.txt" || (!which.isEmpty() && !which.contains(file.first)))
                continue;
            writeFile(temp() + "/" + file.first, file.second);
            setMode(temp() + "/" + file.first, 0600);
        }
    }

    // The client program as the user runs it, logging its start.
    bool startClient(QProcess &process, bool ignoreTerm = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (ignoreTerm)
            environment.insert("KX_DUMMY_IGNORE_TERM", "1");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(install());
        process.start(clientPath(), QStringList());
        return process.waitForStarted(kEventTimeoutMs) && process.waitForReadyRead(kEventTimeoutMs);
    }

    // "started <pid> <tag>" lines of the dummy log.
    QStringList starts() const
    {
        const QString text = QString::fromUtf8(readFile(dummyLog()));
        return text.split('\n', Qt::SkipEmptyParts);
    }
    // Ends every client program the updater started: those that logged
    // their start, and any started so late that it has not logged yet (left
    // running, it would hold the test's output open after the test ends).
    void endStartedClients() const
    {
        std::vector<qint64> pids = platform::findProcessesByExecutable(clientPath());
        for (const QString &line : starts())
            pids.push_back(line.section(' ', 1, 1).toLongLong());
        for (const qint64 pid : pids) {
            if (platform::isProcessAlive(pid))
                platform::endProcess(pid, 2000, kEventTimeoutMs);
        }
    }

    static unsigned mode(const QString &path)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static void setMode(const QString &path, unsigned mode)
    {
        ::chmod(QFile::encodeName(path).constData(), mode);
    }

    // The installation holds exactly the old files, with their old modes.
    ::testing::AssertionResult isWhollyOld() const
    {
        for (const auto &file : m_old) {
            if (readFile(install() + "/" + file.first) != file.second)
                return ::testing::AssertionFailure() << file.first.toStdString() << " is not the old file";
        }
        if (mode(clientPath()) != 0755 || mode(install() + "/bin/a.dll") != 0640)
            return ::testing::AssertionFailure() << "modes changed";
        for (const auto &file : m_new) {
            if (!m_old.count(file.first) && QFileInfo::exists(install() + "/" + file.first))
                return ::testing::AssertionFailure() << "new file left: " << file.first.toStdString();
        }
        if (QFileInfo::exists(install() + "/new"))
            return ::testing::AssertionFailure() << "new folders left";
        return leftovers();
    }

    ::testing::AssertionResult isWhollyNew() const
    {
        for (const auto &file : m_new) {
            if (readFile(install() + "/" + file.first) != file.second)
                return ::testing::AssertionFailure() << file.first.toStdString() << " is not the new file";
        }
        if (mode(clientPath()) != 0755 || mode(install() + "/bin/a.dll") != 0640
            || mode(install() + "/new/dir/b.txt") != 0640)
            return ::testing::AssertionFailure()
                << "modes: client " << std::oct << mode(clientPath()) << ", library "
                << mode(install() + "/bin/a.dll") << ", added " << mode(install() + "/new/dir/b.txt");
        return leftovers();
    }

private:
    // No half-written file anywhere, and nothing outside touched.
    ::testing::AssertionResult leftovers() const
    {
        QDirIterator it(install(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            if (name.endsWith(".kxnew"))
                return ::testing::AssertionFailure() << "left over: " << name.toStdString();
        }
        const QStringList outsideNames = QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (outsideNames != QStringList({"keep.txt"}) || readFile(outside() + "/keep.txt") != "outside")
            return ::testing::AssertionFailure() << "the folder beside the installation changed";
        return ::testing::AssertionSuccess();
    }

    QString m_root;
    QByteArray m_program;
    std::map<QString, QByteArray> m_old;
    std::map<QString, QByteArray> m_new;
};

} // namespace kxtest
