#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace platform {

// Processes of this user whose executable is the given file (its path as
// the process was started from it, links resolved). ok is false when the
// process list cannot be read.
std::vector<qint64> findProcessesByExecutable(const QString &executable, bool *ok = nullptr);

// True while the process exists and has not ended (a zombie has ended).
bool isProcessAlive(qint64 pid);

// Ends a process politely (SIGTERM) and waits up to politeWaitMs for it to
// go; then forcibly (SIGKILL), waiting up to forcedWaitMs. True when it is
// gone.
bool endProcess(qint64 pid, int politeWaitMs, int forcedWaitMs);

// Waits up to waitMs for the process to end; true when it has.
bool waitForProcessEnd(qint64 pid, int waitMs);

// Starts the program detached from this process, with an argument list
// (never through a shell), in the working directory. False when it could
// not be started; the new process id in pid otherwise.
bool startDetachedProcess(const QString &program, const QStringList &arguments,
                          const QString &workingDirectory, qint64 *pid = nullptr);

} // namespace platform
