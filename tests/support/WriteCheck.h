#pragma once

// The test's side of the run-time check of the one writer (WriteCheck.cpp):
// turning it on in a program, and reading its verdict.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "KxWriteCheckLibrary.h"

namespace kxtest {

// The check in a program started with this environment: its library
// preloaded (behind a sanitizer's runtime that must be loaded first, and
// before what the environment preloaded already), watching the files under
// dataFolder and the program's own folder.
inline void turnOnWriteCheck(QProcessEnvironment &environment, const QString &dataFolder)
{
    environment.insert(QStringLiteral("KX_TEST_WRITE_CHECK"), dataFolder);
    QStringList preload;
    if (*KX_WRITE_CHECK_AFTER)
        preload << QStringLiteral(KX_WRITE_CHECK_AFTER);
    preload << QStringLiteral(KX_WRITE_CHECK_LIBRARY);
    const QString before = environment.value(QStringLiteral("LD_PRELOAD"));
    if (!before.isEmpty())
        preload << before;
    environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(':'));
}

// The line a test puts in the file that keeps a program's standard error
// before it starts it checked: from there on, a run without the check is a
// fault.
constexpr char kWriteCheckAsked[] = "write check: asked\n";

// What a checked program wrote to its standard error, read piece by piece
// as it comes: each write it told as outside the writer, one a line; and,
// where the check was asked for, once the program's main has run, that it
// was not on at all (an unchecked program passes nothing).
class WriteCheckVerdict
{
public:
    QStringList read(const QByteArray &errors, bool mainRan)
    {
        static const QByteArray kBreach = "write outside the writer: ";
        QStringList faults;
        m_pending += errors;
        const int end = m_pending.lastIndexOf('\n') + 1;
        for (const QByteArray &line : m_pending.left(end).split('\n')) {
            if (line.startsWith("write check: on "))
                m_on = true;
            if (line + '\n' == kWriteCheckAsked)
                m_asked = true;
            const int at = line.indexOf(kBreach);
            if (at >= 0)
                faults << QStringLiteral("Write outside the writer: ")
                        + QString::fromUtf8(line.mid(at + kBreach.size())).trimmed();
        }
        m_pending.remove(0, end);
        if (m_asked && mainRan && !m_on && !m_toldOff) {
            m_toldOff = true;
            faults << QStringLiteral("Write outside the writer: the check was not on");
        }
        return faults;
    }

private:
    QByteArray m_pending;
    bool m_asked = false;
    bool m_on = false;
    bool m_toldOff = false;
};

} // namespace kxtest
