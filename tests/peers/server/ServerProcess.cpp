/*
 * Runs a program as a child process and turns its printed text into answers a test can wait for.
 * Output gathers in two strings that collect() fills, and the waiting methods search the gathered
 * text, not the pipe. waitListening() has to succeed before port() gives anything but 0.
 */
#include "peers/server/ServerProcess.h"

#include <QRegularExpression>

#include "support/SignalWaiter.h"

namespace kxtest {

QStringList ServerProcess::serverArguments(const QStringList &more)
{
    QStringList arguments = more;
    // The match is on a whole element: "--port", "7000" is kept as given, and an empty list
    // becomes "--port", "0".
    if (!arguments.contains("--port"))
        arguments << "--port"
                  << "0";
    return arguments;
}

ServerProcess::ServerProcess(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments);
}

ServerProcess::~ServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        // A grace for the polite end, then the kill, whose end is waited for.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(kEventTimeoutMs);
    }
}

void ServerProcess::collect()
{
    // Reading empties the process's buffers, so these strings hold the sole copy of what was read.
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
}

bool ServerProcess::waitListening(int timeoutMs)
{
    static const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    QRegularExpressionMatch match;
    waitUntil(
        [&] {
            collect();
            match = listening.match(m_output);
            return match.hasMatch() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    // The gathered text decides, not the result of the wait: a program that printed the line and
    // then ended still yields its port.
    collect();
    match = listening.match(m_output);
    if (!match.hasMatch())
        return false;
    m_port = quint16(match.captured(1).toUInt());
    return true;
}

bool ServerProcess::waitFinished(int timeoutMs)
{
    const bool finished = waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    collect();
    return finished;
}

QString ServerProcess::command(const QByteArray &line, const QString &reply, int timeoutMs)
{
    collect();
    // Text collected before the write lies in front of this mark and cannot be taken for the
    // reply.
    const int from = m_output.size();
    m_process.write(line + "\n");
    QString answer;
    waitUntil(
        [&] {
            collect();
            // The added space makes the word match whole: "ok" finds "ok 3" but not "okay 3".
            for (const QString &out : m_output.mid(from).split('\n')) {
                // Only whole lines: the last piece may still grow.
                if (out.startsWith(reply + ' ') && m_output.mid(from).contains(out + '\n')) {
                    answer = out;
                    return true;
                }
            }
            return m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return answer;
}

QString ServerProcess::output()
{
    collect();
    return m_output;
}

QString ServerProcess::errors()
{
    collect();
    return m_errors;
}

} // namespace kxtest
