#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/SignalWaiter.h"

namespace kxtest {

// A local quote program run by a test: kx-quote-server on a free port, or
// kx-quote-check against it. Ended when the object goes.
class ServerProcess
{
public:
    // The server with the arguments, on a free port unless they name one.
    static QStringList serverArguments(const QStringList &more);

    explicit ServerProcess(const QString &program, const QStringList &arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Until the server says where it listens; false when it ends or the time is up.
    bool waitListening(int timeoutMs = kEventTimeoutMs);
    quint16 port() const { return m_port; }
    // Until the program has ended.
    bool waitFinished(int timeoutMs = kEventTimeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    // Sends a command of a server started with --control, and waits for the
    // first line after it that starts with the reply's word; empty when none
    // came.
    QString command(const QByteArray &line, const QString &reply, int timeoutMs = kEventTimeoutMs);
    QString output();
    QString errors();

private:
    void collect();

    QProcess m_process;
    QString m_output;
    QString m_errors;
    quint16 m_port = 0;
};

} // namespace kxtest
