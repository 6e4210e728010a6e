/*
 * Plays an SMTP server on the loopback interface whose replies come from a Script. A Worker living
 * in m_thread owns the dialogue: onReadyRead cuts the input of a connection into lines, onLine
 * answers each according to the connection's Session, and reply() writes and records the answer.
 * What the test reads back, transcript, messages, raw input and counts, lies in a State shared
 * under its mutex. start() and the destructor hand their socket work to the worker's thread and
 * block until it is done.
 */
#include "peers/SmtpPeer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include "peers/PeerThread.h"

namespace kxpeer {

namespace {

// Hands out every accepted connection as a QSslSocket, so STARTTLS can
// follow on the same socket.
class SslServer : public QTcpServer
{
protected:
    // The socket is a child of the server, which is how the destructor finds it, and
    // onNewConnection's cast to QSslSocket relies on this override being the only source of
    // pending connections.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

// Decides how the next line is read: as a command, as the answer to one of the two AUTH LOGIN
// prompts, or as message text. In the last three modes a line such as QUIT is not a command.
enum class Mode { Command, AuthUser, AuthPassword, Data };

// State of one connection. The buffer holds input that has no line end yet, userLine keeps the
// encoded user name until the password arrives, and data collects the message until its closing
// dot.
struct Session
{
    QByteArray buffer;
    Mode mode = Mode::Command;
    bool inTransaction = false;
    QByteArray userLine;
    QByteArray data;
};

} // namespace

// Its sessions need no lock because they are touched in the peer's thread alone; only the State,
// which the test reads from its own thread, is locked. The script is a copy.
class SmtpPeer::Worker : public QObject
{
public:
    Worker(std::shared_ptr<State> state, const Script &script)
        : m_state(std::move(state))
        , m_script(script)
    {
    }

    QTcpServer *server = nullptr;

    void onNewConnection()
    {
        // Several connections can be waiting when the signal arrives, so the queue is emptied each
        // time.
        while (QTcpSocket *plain = server->nextPendingConnection()) {
            auto *socket = static_cast<QSslSocket *>(plain);
            {
                std::lock_guard<std::mutex> lock(m_state->mutex);
                ++m_state->connections;
            }
            m_sessions[socket] = Session();
            QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QSslSocket::disconnected, this, [this, socket] {
                {
                    std::lock_guard<std::mutex> lock(m_state->mutex);
                    ++m_state->closed;
                }
                // The session goes at once, so a readyRead that still follows finds none and
                // returns. The socket itself must outlive this call, since its own signal is being
                // handled.
                m_sessions.erase(socket);
                socket->deleteLater();
            });
            reply(socket, m_script.greeting);
        }
    }

private:
    void record(bool fromClient, bool encrypted, const QByteArray &text)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->transcript.push_back({fromClient, encrypted, text});
    }

    void reply(QSslSocket *socket, const QByteArray &lines)
    {
        // A reply of several lines gives one transcript entry for each: "250-a\n250 b" is recorded
        // as two lines and sent as "250-a\r\n250 b\r\n".
        for (const QByteArray &line : lines.split('\n'))
            record(false, socket->isEncrypted(), line);
        QByteArray bytes = lines;
        bytes.replace("\n", "\r\n");
        bytes += "\r\n";
        if (m_script.splitPauseMs <= 0) {
            socket->write(bytes);
            return;
        }
        const int half = bytes.size() / 2;
        socket->write(bytes.left(half));
        // Pushes the first half out by itself, so the client has to cope with a reply cut in
        // mid-line. "250 ok" is 8 bytes with its line end: "250 " goes now and the rest after the
        // pause.
        socket->flush();
        QPointer<QSslSocket> guarded(socket);
        const QByteArray rest = bytes.mid(half);
        QTimer::singleShot(m_script.splitPauseMs, socket, [guarded, rest] {
            if (guarded)
                guarded->write(rest);
        });
    }

    void onReadyRead(QSslSocket *socket)
    {
        auto found = m_sessions.find(socket);
        if (found == m_sessions.end())
            return;
        Session &session = found->second;
        const QByteArray bytes = socket->readAll();
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->received += bytes;
        }
        session.buffer += bytes;
        while (true) {
            // Only CR LF ends a line. From "EHLO a\r\nMA" the line "EHLO a" is handled and "MA"
            // waits for more input.
            const int end = session.buffer.indexOf("\r\n");
            if (end < 0)
                return;
            const QByteArray line = session.buffer.left(end);
            session.buffer.remove(0, end + 2);
            if (!onLine(socket, session, line))
                return;
        }
    }

    // False when the rest of the buffer must not be read as plain lines.
    bool onLine(QSslSocket *socket, Session &session, const QByteArray &line)
    {
        if (session.mode == Mode::Data) {
            if (line == ".") {
                {
                    std::lock_guard<std::mutex> lock(m_state->mutex);
                    // Stored before the reply is sent, so a client that has read the reply can
                    // count on finding the message. It is kept whatever dataEndReply says, even a
                    // refusal.
                    m_state->messages.push_back(session.data);
                }
                session.data.clear();
                session.mode = Mode::Command;
                session.inTransaction = false;
                record(true, socket->isEncrypted(), line);
                reply(socket, m_script.dataEndReply);
            } else {
                // Message lines are kept as they came and do not enter the transcript; only the
                // closing dot does.
                session.data += line + "\r\n";
            }
            return true;
        }
        record(true, socket->isEncrypted(), line);
        if (session.mode == Mode::AuthUser) {
            session.userLine = line;
            session.mode = Mode::AuthPassword;
            reply(socket, "334 UGFzc3dvcmQ6");
            return true;
        }
        if (session.mode == Mode::AuthPassword) {
            // The mode returns to Command whether or not the login succeeds, so after a failure
            // the client can send AUTH LOGIN again.
            session.mode = Mode::Command;
            const bool ok = QByteArray::fromBase64(session.userLine) == m_script.user
                && QByteArray::fromBase64(line) == m_script.password;
            reply(socket, ok ? m_script.authSuccess : m_script.authFailure);
            return true;
        }
        // The verb ends at the first space or colon and case does not matter: "mail FROM:<a@b>"
        // gives "MAIL".
        const QByteArray verb = line.split(' ').value(0).split(':').value(0).toUpper();
        // The line is already in the transcript, but it changes no state and gets no reply, which
        // leaves the client waiting.
        if (!m_script.silentVerb.isEmpty() && verb == m_script.silentVerb)
            return true;
        if (verb == "EHLO") {
            if (!m_script.extended) {
                reply(socket, "502 5.5.1 command not implemented");
                return true;
            }
            // A hyphen after the code announces a further line and a space marks the last, so the
            // AUTH line has to stay at the end. STARTTLS is offered only while the connection is
            // still plain.
            QByteArray lines = "250-kovex.test greets you\n";
            if (m_script.offerStartTls && !socket->isEncrypted())
                lines += "250-STARTTLS\n";
            lines += "250-8BITMIME\n250 AUTH LOGIN";
            reply(socket, lines);
        } else if (verb == "HELO") {
            reply(socket, "250 kovex.test");
        } else if (verb == "STARTTLS" && m_script.offerStartTls && !socket->isEncrypted()) {
            reply(socket, "220 2.0.0 ready to start TLS");
            // The go-ahead has to leave in plain text before the handshake starts on the same
            // socket.
            socket->flush();
            socket->setLocalCertificate(QSslCertificate(m_script.certificatePem));
            socket->setPrivateKey(QSslKey(m_script.keyPem, QSsl::Rsa));
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            // Input that arrived in plain behind the STARTTLS line is dropped, so it is not taken
            // for commands of the encrypted session.
            session.buffer.clear();
            socket->startServerEncryption();
            return false;
        } else if (line.toUpper() == "AUTH LOGIN") {
            // The whole line was compared, so AUTH PLAIN, or AUTH LOGIN with the user name on the
            // same line, ends in the 500 reply.
            session.mode = Mode::AuthUser;
            reply(socket, "334 VXNlcm5hbWU6");
        } else if (verb == "MAIL") {
            if (session.inTransaction) {
                reply(socket, "503 5.5.1 nested MAIL command");
            } else {
                // The transaction lasts until the closing dot of a message or an RSET; a second
                // MAIL before that is refused.
                session.inTransaction = true;
                reply(socket, "250 2.1.0 ok");
            }
        } else if (verb == "RCPT") {
            const int open = line.indexOf('<');
            const int close = line.lastIndexOf('>');
            const QByteArray address
                = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : line;
            auto scripted = m_script.rcptReplies.find(address);
            reply(socket, scripted != m_script.rcptReplies.end() ? scripted->second : "250 2.1.5 ok");
        } else if (verb == "DATA") {
            session.mode = Mode::Data;
            reply(socket, "354 end data with <CR><LF>.<CR><LF>");
        } else if (verb == "RSET") {
            session.inTransaction = false;
            reply(socket, "250 2.0.0 reset");
        } else if (verb == "QUIT") {
            reply(socket, "221 2.0.0 bye");
            socket->disconnectFromHost();
            // Closing may emit disconnected at once, and its handler erases the session;
            // onReadyRead must not touch its reference to it again.
            return false;
        } else {
            reply(socket, "500 5.5.2 unknown command");
        }
        return true;
    }

    std::shared_ptr<State> m_state;
    Script m_script;
    std::map<QSslSocket *, Session> m_sessions;
};

SmtpPeer::SmtpPeer(const Script &script)
    : m_state(std::make_shared<State>())
    , m_script(script)
{
}

SmtpPeer::~SmtpPeer()
{
    if (m_worker) {
        // Sockets and server may only be closed in the thread they live in. The call blocks, so
        // the captured this stays valid and everything is closed before the thread is told to
        // quit.
        QMetaObject::invokeMethod(
            m_worker,
            [this] {
                for (QSslSocket *socket : m_worker->server->findChildren<QSslSocket *>()) {
                    // Comes before the abort, which would otherwise run the disconnected handler;
                    // connections cut here are not counted as closed.
                    QObject::disconnect(socket, nullptr, m_worker, nullptr);
                    socket->abort();
                }
                delete m_worker->server;
                m_worker->server = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
    // Deleting the worker from this thread is allowed only because its own thread has ended.
    delete m_worker;
}

bool SmtpPeer::start()
{
    if (m_worker)
        return true;
    startPeerThread(m_thread, "smtp peer");
    m_worker = new Worker(m_state, m_script);
    m_worker->moveToThread(&m_thread);
    bool listening = false;
    // The server is created inside the call so that it belongs to the peer's thread. The call
    // waits for that thread's event loop, which must be running by now, and keeps the reference to
    // listening valid until it is set.
    QMetaObject::invokeMethod(
        m_worker,
        [this, &listening] {
            m_worker->server = new SslServer;
            QObject::connect(m_worker->server, &QTcpServer::newConnection, m_worker,
                             [worker = m_worker] { worker->onNewConnection(); });
            listening = m_worker->server->listen(QHostAddress::LocalHost, 0);
            // Port 0 lets the system choose, so the number is known only after listen.
            m_port = m_worker->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

std::vector<SmtpPeer::Line> SmtpPeer::transcript() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->transcript;
}

std::vector<QByteArray> SmtpPeer::commands() const
{
    std::vector<QByteArray> out;
    // transcript() takes the lock and returns a copy; holding the mutex here as well would
    // deadlock. The result includes the lines sent for AUTH and the closing dot, but no message
    // text.
    for (const Line &line : transcript()) {
        if (line.fromClient)
            out.push_back(line.text);
    }
    return out;
}

std::vector<QByteArray> SmtpPeer::messages() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->messages;
}

// The input of all connections in the order it was read, message text included. After STARTTLS
// these are the deciphered bytes, as the socket hands them out.
QByteArray SmtpPeer::received() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->received;
}

int SmtpPeer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->connections;
}

int SmtpPeer::closedCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->closed;
}

} // namespace kxpeer
