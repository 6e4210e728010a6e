#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QThread>

namespace kxpeer {

// A scripted loopback SMTP server in a thread of its own. It speaks EHLO (or
// only HELO), STARTTLS when asked to offer it, AUTH LOGIN, MAIL FROM, RCPT
// TO, DATA, RSET and QUIT, and records the whole conversation: every line
// each side sent, whether it went encrypted, and each mail's data exactly as
// it arrived (dot-stuffing and line ends included).
class SmtpPeer
{
public:
    struct Script
    {
        QByteArray greeting = "220 kovex.test ESMTP ready";
        // false: EHLO is answered with 502, as an old server would.
        bool extended = true;
        bool offerStartTls = false;
        // PEM texts of the certificate and key STARTTLS presents.
        QByteArray certificatePem;
        QByteArray keyPem;
        QByteArray user = "sender@kovex.test";
        QByteArray password = "secret";
        QByteArray authSuccess = "235 2.7.0 authentication succeeded";
        QByteArray authFailure = "535 5.7.8 authentication failed";
        // Reply to RCPT TO per address; others get "250 2.1.5 ok".
        std::map<QByteArray, QByteArray> rcptReplies;
        QByteArray dataEndReply = "250 2.0.0 queued";
        // Above 0: every reply leaves in two pieces with this pause between.
        int splitPauseMs = 0;
        // A command verb the peer never answers.
        QByteArray silentVerb;
    };

    struct Line
    {
        bool fromClient = false;
        bool encrypted = false;
        QByteArray text; // without its line end
    };

    explicit SmtpPeer(const Script &script);
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer &) = delete;
    SmtpPeer &operator=(const SmtpPeer &) = delete;

    bool start();
    quint16 port() const { return m_port; }

    std::vector<Line> transcript() const;
    // The client's command lines, in order (mail data excluded).
    std::vector<QByteArray> commands() const;
    // Each mail's data as received, up to and without the terminating ".".
    std::vector<QByteArray> messages() const;
    // Everything the client sent, as bytes.
    QByteArray received() const;
    int connectionCount() const;
    // Connections that have ended, closed by either side.
    int closedCount() const;

    struct State
    {
        mutable std::mutex mutex;
        std::vector<Line> transcript;
        std::vector<QByteArray> messages;
        QByteArray received;
        int connections = 0;
        int closed = 0;
    };

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::shared_ptr<State> m_state;
    Script m_script;
    quint16 m_port = 0;
};

} // namespace kxpeer
