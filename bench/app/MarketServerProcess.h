#pragma once

#include <QProcess>
#include <QString>

#include "support/SignalWaiter.h"

namespace kxbench {

// kx-quote-server in a process of its own, as a user runs it beside
// kxterminal, with its commands on its standard input: pushes only when
// asked, so that every run sees the same market.
class MarketServerProcess
{
public:
    MarketServerProcess() = default;
    ~MarketServerProcess();
    MarketServerProcess(const MarketServerProcess &) = delete;
    MarketServerProcess &operator=(const MarketServerProcess &) = delete;

    // Started on a copy of the build's runtime in dataDir, on a free port,
    // with a market of the given stocks: true once it listens and has
    // summed the indexes' and sectors' day bars, so that it answers at once.
    bool start(const QString &dataDir, int stocks);

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

    // One push round; false when the server did not answer.
    bool push();
    // The series and day bars asked so far; -1 when the server did not
    // answer.
    long long requests();

private:
    // Its next line, without the end; empty when none came in time.
    QByteArray readLine(int timeoutMs = kxtest::kEventTimeoutMs);
    // A command, and the first line of the answer that begins as given.
    QByteArray ask(const QByteArray &command, const QByteArray &answer);

    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace kxbench
