/*
 * Runs the quote server as a child process and talks to it in lines, with commands written to its
 * standard input and answers read from its standard output. The start has to succeed first, since
 * it learns the port and uses up the start-up lines; after that a push or a request count is one
 * command and a wait for the line that answers it. All reading goes through one helper with a
 * deadline, where an empty line means that nothing came.
 */
#include "MarketServerProcess.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include "app/KxterminalRun.h"
#include "support/SignalWaiter.h"

namespace kxbench {

MarketServerProcess::~MarketServerProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // It ends when its input does.
    m_process.closeWriteChannel();
    // Killed only when it outlasts the wait, then waited for again so that it is gone before the
    // QProcess is destroyed.
    if (!m_process.waitForFinished(kxtest::kEventTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kxtest::kEventTimeoutMs);
    }
}

bool MarketServerProcess::start(const QString &dataDir, int stocks)
{
    if (!kxtest::copyRuntime(dataDir))
        return false;
    // Its errors go to the benchmark's own standard error, which leaves standard output to the
    // lines read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system choose, so the port is known only from the line read next.
    m_process.start(KX_QUOTE_SERVER,
                    {"--port", "0", "--seed", QString::number(kxtest::QuoteServer::kSeed), "--stocks",
                     QString::number(stocks), "--push-ms", "0", "--control", dataDir});
    if (!m_process.waitForStarted(kxtest::kEventTimeoutMs))
        return false;
    const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(readLine()));
    if (!match.hasMatch())
        return false;
    m_port = quint16(match.captured(1).toUInt());
    // Several minutes of all the processor time it can have for 5,000
    // stocks on a busy machine.
    constexpr int kSummingMs = 10 * kxtest::kEventTimeoutMs;
    // Each line gets the whole wait anew; other lines are passed over.
    for (QByteArray line = readLine(kSummingMs); !line.isEmpty(); line = readLine(kSummingMs))
        if (line.contains("day bars summed"))
            return true;
    return false;
}

bool MarketServerProcess::push()
{
    return !ask("push", "pushed ").isEmpty();
}

long long MarketServerProcess::requests()
{
    const QByteArray answer = ask("requests", "requests ");
    // The nine characters of "requests " are cut off, so "requests 42" gives 42.
    return answer.isEmpty() ? -1 : answer.mid(9).toLongLong();
}

QByteArray MarketServerProcess::readLine(int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!m_process.canReadLine()) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        // Part of a line may wake the wait, so it goes on with the time left. A whole line that is
        // already there is still returned when the wait fails.
        if (left <= 0 || m_process.state() != QProcess::Running || !m_process.waitForReadyRead(int(left)))
            return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }
    return m_process.readLine().trimmed();
}

QByteArray MarketServerProcess::ask(const QByteArray &command, const QByteArray &answer)
{
    if (m_process.write(command + "\n") != command.size() + 1)
        return QByteArray();
    // Lines left from before are dropped until one begins with the answer.
    for (QByteArray line = readLine(); !line.isEmpty(); line = readLine())
        if (line.startsWith(answer))
            return line;
    return QByteArray();
}

} // namespace kxbench
