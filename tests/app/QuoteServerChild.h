#pragma once

// kx-quote-server as a child of a test or screenshot program, on a free
// port, seeded as the program's own mirror of the market.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "peers/MarketPeer.h"
#include "support/SignalWaiter.h"
#include "KxQuoteServerPath.h"

namespace kxtest {

// kx-quote-server with its commands on a pipe: what the client has
// subscribed, and push rounds on demand.
class QuoteServer
{
public:
    static constexpr unsigned kSeed = 11;
    static constexpr int kStocks = 40;

    // More options (an account table) go before the data folder.
    bool start(const QString &dataDir, const std::vector<std::string> &options = {})
    {
        m_dataDir = dataDir;
        m_options = options;
        return launch(0);
    }

    ~QuoteServer() { stop(); }

    // An outage as the client meets it: the server ends, its connections
    // with it, and starts again on the same port with the same options. A
    // market of the same seed, its clock at the session's start again.
    bool restart()
    {
        const quint16 port = m_port;
        stop();
        return port != 0 && launch(port) && m_port == port;
    }

    // An outage that lasts until resume(): the server ends, its connections
    // with it; resumed, it starts again on the same port.
    void halt() { stop(); }
    bool resume()
    {
        const quint16 port = m_port;
        return port != 0 && launch(port) && m_port == port;
    }

    quint16 port() const { return m_port; }

    // The open subscriptions: market, meta, field and codes.
    std::vector<kxpeer::MarketPeer::QuoteRequest> subscriptions()
    {
        send("subscriptions");
        std::vector<kxpeer::MarketPeer::QuoteRequest> open;
        for (QString line = readLine(); !line.isEmpty() && !line.startsWith("subscriptions end");
             line = readLine()) {
            const QStringList parts = line.split(' ');
            if (parts.size() < 4 || parts[0] != "subscription")
                continue;
            kxpeer::MarketPeer::QuoteRequest request;
            request.market = parts[1].toStdString();
            request.meta = parts[2].toInt();
            request.field = parts[3].toInt();
            if (parts.size() > 4)
                for (const QString &code : parts[4].split(',', Qt::SkipEmptyParts))
                    request.codes.push_back(code.toStdString());
            open.push_back(request);
        }
        return open;
    }

    bool push()
    {
        send("push");
        return readLine().startsWith("pushed");
    }

    // The series and day-bar requests heard from the numbered one on (the
    // first is 0), with the days they ask for and their numbers; total is how
    // many were heard.
    std::vector<kxpeer::MarketPeer::QuoteRequest> asked(std::size_t from, std::size_t &total)
    {
        send(("asked " + std::to_string(from)).c_str());
        std::vector<kxpeer::MarketPeer::QuoteRequest> heard;
        total = 0;
        for (QString line = readLine(); !line.isEmpty(); line = readLine()) {
            const QStringList parts = line.split(' ');
            if (line.startsWith("asked end")) {
                total = parts.value(2).toULongLong();
                break;
            }
            if (parts.size() < 10 || parts[0] != "asked")
                continue;
            kxpeer::MarketPeer::QuoteRequest request;
            request.connection = parts[2].toInt();
            request.type = quint16(parts[3].toUInt());
            request.market = parts[4].toStdString();
            request.meta = parts[5].toInt();
            request.field = parts[6].toInt();
            request.start = parts[7].toInt();
            request.end = parts[8].toInt();
            request.seq = parts[9].toInt();
            if (parts.size() > 10)
                for (const QString &code : parts[10].split(',', Qt::SkipEmptyParts))
                    request.codes.push_back(code.toStdString());
            heard.push_back(request);
        }
        return heard;
    }

    // The account each session asked its configuration for, in order:
    // (connection, account).
    std::vector<std::pair<int, std::string>> accounts()
    {
        send("accounts");
        std::vector<std::pair<int, std::string>> named;
        for (QString line = readLine(); !line.isEmpty() && !line.startsWith("accounts end");
             line = readLine()) {
            const QStringList parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "account")
                named.emplace_back(parts[1].toInt(), parts[2].toStdString());
        }
        return named;
    }

    // Variables the server is started with from then on, besides this
    // program's own (a moved calendar's).
    void setEnvironment(const std::vector<std::pair<std::string, std::string>> &variables)
    {
        m_environment = variables;
    }

private:
    bool launch(quint16 port)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        std::vector<std::string> args {KX_QUOTE_SERVER,
                                       "--port",
                                       std::to_string(port),
                                       "--seed",
                                       std::to_string(kSeed),
                                       "--stocks",
                                       std::to_string(kStocks),
                                       "--push-ms",
                                       "0",
                                       "--control"};
        args.insert(args.end(), m_options.begin(), m_options.end());
        args.push_back(m_dataDir.toStdString());
        // Made before the fork: the child of a program with threads may only
        // call what is safe in a signal handler until it executes.
        std::vector<std::string> environment;
        for (char **variable = environ; *variable; ++variable) {
            const std::string entry(*variable);
            bool replaced = false;
            for (const auto &given : m_environment)
                replaced = replaced || entry.compare(0, given.first.size() + 1, given.first + "=") == 0;
            if (!replaced)
                environment.push_back(entry);
        }
        for (const auto &given : m_environment)
            environment.push_back(given.first + "=" + given.second);
        std::vector<char *> envp;
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char *> argv;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        const QString line = readLine();
        const QRegularExpressionMatch match = listening.match(line);
        if (!match.hasMatch())
            return false;
        m_port = quint16(match.captured(1).toUInt());
        return true;
    }

    void stop()
    {
        if (m_in >= 0)
            close(m_in); // the server ends when its input does
        m_in = -1;
        if (m_pid > 0) {
            int status = 0;
            for (int i = 0; i < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                usleep(100000);
            if (waitpid(m_pid, &status, WNOHANG) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
        }
        m_pid = -1;
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
        m_buffer.clear();
    }

    void send(const char *command)
    {
        const std::string line = std::string(command) + "\n";
        if (::write(m_in, line.data(), line.size()) != ssize_t(line.size()))
            std::fprintf(stderr, "cannot write to kx-quote-server\n");
    }

    // The server's next line; empty when it has none within the time.
    QString readLine(int timeoutMs = kEventTimeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const int end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromUtf8(m_buffer.left(end));
                m_buffer.remove(0, end + 1);
                if (line.startsWith("kx-quote-server: index and sector"))
                    continue; // said once the background summing is over
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            pollfd wait {m_out, POLLIN, 0};
            if (left <= 0 || poll(&wait, 1, int(left)) <= 0)
                return QString();
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return QString();
            m_buffer.append(chunk, int(n));
        }
    }

    QString m_dataDir;
    std::vector<std::string> m_options;
    std::vector<std::pair<std::string, std::string>> m_environment;
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    quint16 m_port = 0;
    QByteArray m_buffer;
};

} // namespace kxtest
