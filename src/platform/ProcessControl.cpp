/*
 * Finds, watches, ends and starts processes, knowing them by number and reading their state from
 * /proc afresh at each look. endProcess signals and then relies on waitForProcessEnd, which polls
 * isProcessAlive; the search by executable uses the same test to drop processes that have ended.
 * The waits block the calling thread.
 */
#include "platform/ProcessControl.h"

#include <cerrno>
#include <csignal>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace platform {

namespace {

constexpr int kPollMs = 10;

// The executable of a process; empty when it cannot be read (another
// user's process, a kernel thread, a process that has ended).
QByteArray executableOf(const QByteArray &pidText)
{
    const QByteArray link = "/proc/" + pidText + "/exe";
    QByteArray target(4096, '\0');
    const ssize_t length = readlink(link.constData(), target.data(), std::size_t(target.size()));
    // readlink cuts a long path without saying so. A result that fills all 4096 bytes may be cut
    // and counts as unreadable; 4095 bytes still pass.
    if (length <= 0 || length >= target.size())
        return QByteArray();
    target.truncate(int(length));
    // A program replaced on disk while it runs keeps its old name with this
    // mark; it is still the same installed program.
    static const QByteArray deleted = " (deleted)";
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

bool ownedByUs(const QByteArray &pidText)
{
    struct stat info
    {
    };
    return stat(("/proc/" + pidText).constData(), &info) == 0 && info.st_uid == geteuid();
}

} // namespace

std::vector<qint64> findProcessesByExecutable(const QString &executable, bool *ok)
{
    std::vector<qint64> found;
    const QFileInfo info(executable);
    // The canonical path is empty when the file no longer exists. The absolute path then still
    // matches a running process, as executableOf removes the deleted mark.
    QString wanted = info.canonicalFilePath();
    if (wanted.isEmpty())
        wanted = info.absoluteFilePath();
    const QByteArray wantedBytes = QFile::encodeName(wanted);

    DIR *proc = opendir("/proc");
    if (ok)
        *ok = proc != nullptr;
    if (!proc)
        return found;
    while (dirent *entry = readdir(proc)) {
        const QByteArray name(entry->d_name);
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || !ownedByUs(name))
            continue;
        if (executableOf(name) == wantedBytes && isProcessAlive(pid))
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

bool isProcessAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state follows the last ")", as the name may
    // hold anything.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    // In "12 (a) b) S 1" the last bracket is at index 8 and the state at 10; the size test rejects
    // a line too short to hold it.
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X' && state != 'x';
}

bool waitForProcessEnd(qint64 pid, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    // The process is looked at before the clock, so a wait of 0 still gets one look. With 25 ms
    // the looks fall at about 0, 10, 20 and 30, and the last gives up.
    while (isProcessAlive(pid)) {
        if (timer.elapsed() >= waitMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

bool endProcess(qint64 pid, int politeWaitMs, int forcedWaitMs)
{
    // kill reads 0 as our own process group and negative numbers as groups, or for -1 as every
    // process we may signal.
    if (pid <= 0)
        return false;
    if (!isProcessAlive(pid))
        return true;
    // ESRCH means the process ended after the check above; the wait below then reports success at
    // once.
    if (kill(pid_t(pid), SIGTERM) != 0 && errno != ESRCH)
        return false;
    if (waitForProcessEnd(pid, politeWaitMs))
        return true;
    if (kill(pid_t(pid), SIGKILL) != 0 && errno != ESRCH)
        return false;
    return waitForProcessEnd(pid, forcedWaitMs);
}

bool startDetachedProcess(const QString &program, const QStringList &arguments,
                          const QString &workingDirectory, qint64 *pid)
{
    qint64 started = 0;
    if (!QProcess::startDetached(program, arguments, workingDirectory, &started))
        return false;
    if (pid)
        *pid = started;
    return true;
}

} // namespace platform
