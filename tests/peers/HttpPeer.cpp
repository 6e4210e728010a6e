/*
 * Serves scripted HTTP answers on the loopback interface from a thread of its own. The worker
 * gathers each socket's bytes until head and body are complete, records the request, looks its
 * path up without the query and sends the answer at once, after a delay, or when the test releases
 * the path. Scripted answers and recorded requests sit in a mutex-guarded state that exists from
 * construction, so answers can be set before start(). Held answers and released paths belong to
 * the worker's thread, which is why release() runs there and needs a started peer.
 */
#include "peers/HttpPeer.h"

#include <functional>
#include <set>

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "peers/PeerThread.h"

namespace kxpeer {

// The first header of that name wins, whatever its case. A missing header and an empty one both
// give an empty array.
QByteArray HttpPeer::Request::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.toLower() == name.toLower())
            return pair.second;
    }
    return QByteArray();
}

class HttpPeer::Worker : public QObject
{
public:
    explicit Worker(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

    QTcpServer *server = nullptr;

    void release(const QByteArray &path)
    {
        // Remembered even when nothing is held yet, so that a request arriving later is not held
        // either.
        m_released.insert(path);
        auto range = m_held.equal_range(path);
        // Copied out and erased before anything is sent, so each held answer goes out once.
        // Answers of one path keep the order of their requests.
        std::vector<std::function<void()>> held;
        for (auto it = range.first; it != range.second; ++it)
            held.push_back(it->second);
        m_held.erase(range.first, range.second);
        for (const auto &respond : held)
            respond();
    }

    void onNewConnection()
    {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The map is keyed by the pointer, and a later socket may be given the same
                // address, so the old bytes must not stay behind.
                m_buffers.erase(socket);
                socket->deleteLater();
            });
        }
    }

private:
    // Runs for each chunk that arrives and parses the head again from the start, returning early
    // until the whole request is there.
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        // "GET /a?x=1 HTTP/1.1" gives the method GET and the path /a?x=1. value() returns an empty
        // array for a missing part, where indexing would run out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        int contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            // Only the first colon separates, so "Host: localhost:80" keeps its port in the value.
            const int colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.toLower() == "content-length")
                contentLength = value.toInt();
        }
        // With the head ending at 50 and a Content-Length of 10, the request is complete at 64
        // bytes. Without that header the body counts as empty.
        if (buffer.size() < headEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headEnd + 4, contentLength);
        // The buffer is a reference into this map, so it is erased only after the body has been
        // copied out of it.
        m_buffers.erase(socket);

        Answer answer;
        const QByteArray path = request.path.split('?').value(0);
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->requests.push_back(request);
            auto found = m_state->answers.find(path);
            if (found != m_state->answers.end()) {
                // A copy: setAnswer called later does not change an answer already chosen, even a
                // held one.
                answer = found->second;
            } else {
                answer.status = 404;
                answer.reason = "Not Found";
                answer.body = "no such page";
            }
        }
        // Becomes null when the socket is deleted, so an answer held for a client that has left
        // does nothing.
        QPointer<QTcpSocket> guarded(socket);
        auto respond = [guarded, answer] {
            if (!guarded)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + answer.reason + "\r\n";
            for (const auto &pair : answer.headers)
                out += pair.first + ": " + pair.second + "\r\n";
            out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += answer.body;
            guarded->write(out);
            // Closes once the bytes written above have gone out.
            guarded->disconnectFromHost();
        };
        // Holding is tested before the delay, so an answer held here goes out on release without
        // waiting for delayMs.
        if (answer.held && !m_released.count(path))
            m_held.emplace(path, respond);
        else if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, socket, respond);
        else
            respond();
    }

    std::shared_ptr<State> m_state;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    std::multimap<QByteArray, std::function<void()>> m_held;
    std::set<QByteArray> m_released;
};

HttpPeer::HttpPeer()
    : m_state(std::make_shared<State>())
{
}

// The accepted sockets are children of the server, so they are found through it and deleted with
// it, on their own thread. The worker is deleted after the thread has ended.
HttpPeer::~HttpPeer()
{
    if (m_worker) {
        QMetaObject::invokeMethod(
            m_worker,
            [this] {
                for (QTcpSocket *socket : m_worker->server->findChildren<QTcpSocket *>())
                    socket->abort();
                delete m_worker->server;
                m_worker->server = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

bool HttpPeer::start()
{
    if (m_worker)
        return true;
    startPeerThread(m_thread, "http peer");
    // The worker shares the state, so answers scripted before this call are already in place.
    m_worker = new Worker(m_state);
    m_worker->moveToThread(&m_thread);
    bool listening = false;
    // Blocks until the server has been set up, which is why listening can be captured by reference
    // and m_port is ready on return.
    QMetaObject::invokeMethod(
        m_worker,
        [this, &listening] {
            m_worker->server = new QTcpServer;
            QObject::connect(m_worker->server, &QTcpServer::newConnection, m_worker,
                             [worker = m_worker] { worker->onNewConnection(); });
            listening = m_worker->server->listen(QHostAddress::LocalHost, 0);
            m_port = m_worker->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

QUrl HttpPeer::url(const QByteArray &path) const
{
    // The path is appended directly after the port, so it has to begin with a slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromLatin1(path));
}

void HttpPeer::setAnswer(const QByteArray &path, const Answer &answer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answers[path] = answer;
}

// Must not be called from the peer's thread, where the blocking call would wait for itself.
void HttpPeer::release(const QByteArray &path)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, path] { worker->release(path); },
                              Qt::BlockingQueuedConnection);
}

void HttpPeer::setRedirect(const QByteArray &path, const QByteArray &location, int status)
{
    Answer answer;
    answer.status = status;
    answer.reason = "Found";
    answer.headers.append({"Location", location});
    setAnswer(path, answer);
}

std::vector<HttpPeer::Request> HttpPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->requests;
}

HttpPeer::Answer HttpPeer::xmlAnswer(const QByteArray &body, const QByteArray &expires)
{
    Answer answer;
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")));
    if (!expires.isEmpty())
        answer.headers.append(qMakePair(QByteArray("Expires"), expires));
    // The declaration is put in front here, so the body given must not bring its own.
    answer.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body;
    return answer;
}

HttpPeer::Answer HttpPeer::pageAnswer(const QByteArray &body)
{
    Answer answer;
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    answer.body
        = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
    return answer;
}

} // namespace kxpeer
