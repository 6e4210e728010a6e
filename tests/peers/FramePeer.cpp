/*
 * Runs a scripted TCP server on its own thread, as the far end of a framed connection. start()
 * creates a worker object that lives on that thread; its socket events cut the incoming bytes into
 * frames, record them and then call the test's handler, which answers through a PeerLink. Calls
 * that touch sockets go through runInPeer and block until the peer's thread has done the work,
 * while those that read records or set handlers lock the worker's mutex on the caller's thread.
 * start() has to come first, since it creates the worker they use.
 */
#include "peers/FramePeer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <set>
#include <thread>

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "peers/PeerThread.h"

namespace kxpeer {

namespace {

// Handlers run from Qt's event handlers, which must not throw.
template<typename Work> void guarded(const char *what, Work work)
{
    try {
        work();
    } catch (const std::exception &error) {
        qWarning("loopback peer: the %s handler failed: %s", what, error.what());
    } catch (...) {
        // Whatever is not a std::exception carries no message, so the handler's label is all there
        // is to log.
        qWarning("loopback peer: the %s handler failed", what);
    }
}

} // namespace

// Bytes for a socket that is not connected are dropped without an error. With a delay, returning
// means that a timer has been started, not that the bytes have left.
void PeerLink::send(const QByteArray &bytes)
{
    // A handler that sends after close() or abort() ends here too, as the socket has left
    // ConnectedState by then.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_delayMs > 0) {
        // Timers of one delay fire in the order they were started, so the
        // frames keep theirs; a socket gone meanwhile takes its frames along.
        QTcpSocket *socket = m_socket;
        // The socket and the bytes are captured, not this: the link is a local of the code that
        // called the handler and is gone when the timer fires.
        QTimer::singleShot(m_delayMs, socket, [socket, bytes] {
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(bytes);
                socket->flush();
            }
        });
        return;
    }
    m_socket->write(bytes);
    // Writes now instead of on the next turn of the event loop, which sendPaced does not reach
    // between its sends.
    m_socket->flush();
}

void PeerLink::close()
{
    // Bytes already written still go out before the connection closes; frames waiting for their
    // delay are dropped, because the timer finds the socket no longer connected.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void PeerLink::abort()
{
    // Emits disconnected before it returns, so the worker has already erased the connection by
    // then. The socket itself lives on until deleteLater runs, which keeps this link's pointer
    // valid for the rest of the handler.
    if (m_socket)
        m_socket->abort();
}

// Lives on the peer's thread and receives the socket signals there. The server and the connections
// are touched on that thread alone and need no lock; what the test's thread also reads or writes
// stands below the mutex.
class FramePeer::Worker : public QObject
{
public:
    struct Connection
    {
        QTcpSocket *socket;
        int index;
        // Bytes received but not yet cut into a frame.
        QByteArray buffer;
        bool reading = true;
    };

    QTcpServer *server = nullptr;
    // In the order of acceptance, which newest() relies on. Adding or erasing an entry can move
    // the others, so no pointer into the vector may be kept across a handler, which can abort its
    // connection.
    std::vector<Connection> connections;

    mutable std::mutex mutex; // guards everything below
    FrameHandler frameHandler;
    ConnectHandler connectHandler;
    bool silent = false;
    // Atomic, so that the sending paths can read it without taking the mutex.
    std::atomic<int> sendDelayMs {0};
    // Counts up for the life of the peer and gives each connection its index, so an index is not
    // used twice.
    int accepted = 0;
    int open = 0;
    std::set<int> openIndices;
    std::vector<PeerFrame> frames;
    QByteArray received;
    bool badLength = false;

    // Searches from the back and passes over sockets that are closing; null when no connection is
    // up.
    Connection *newest()
    {
        for (auto it = connections.rbegin(); it != connections.rend(); ++it) {
            if (it->socket->state() == QAbstractSocket::ConnectedState)
                return &*it;
        }
        return nullptr;
    }

    void onNewConnection()
    {
        // One signal can stand for several waiting connections, so the queue is emptied until it
        // returns null.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            int index = 0;
            ConnectHandler handler;
            {
                // The handler is copied under the lock and called after it is released. The mutex
                // is not recursive: a handler that calls frames() or aborts its link would
                // otherwise wait for itself.
                std::lock_guard<std::mutex> lock(mutex);
                index = ++accepted;
                ++open;
                openIndices.insert(index);
                if (!silent)
                    handler = connectHandler;
            }
            // Answers leave at once, as a server's would, not after the
            // delayed acknowledgement of the previous segment.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connections.push_back({socket, index, QByteArray()});
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            // Connected before the connect handler runs, so that a link aborted in there is still
            // counted as closed.
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    --open;
                    openIndices.erase(index);
                }
                for (auto it = connections.begin(); it != connections.end(); ++it) {
                    if (it->socket == socket) {
                        connections.erase(it);
                        break;
                    }
                }
                // The socket is still emitting this signal, so it must not be deleted until
                // control is back in the event loop.
                socket->deleteLater();
            });
            if (handler) {
                // The link takes the delay as it is now; a later setSendDelay does not change it.
                PeerLink link(socket, index, sendDelayMs.load());
                guarded("connect", [&] { handler(link); });
            }
        }
    }

    // Works in three steps: store the bytes, cut every complete frame off the front, then record
    // and answer the frames one by one. An incomplete rest stays in the connection's buffer for
    // the next readyRead.
    void onReadyRead(QTcpSocket *socket)
    {
        Connection *connection = nullptr;
        for (Connection &candidate : connections) {
            if (candidate.socket == socket)
                connection = &candidate;
        }
        if (!connection || !connection->reading)
            return;
        const QByteArray bytes = socket->readAll();
        // Copied, because a handler further down may erase the entry this pointer refers to.
        const int index = connection->index;
        connection->buffer.append(bytes);
        {
            // Recorded before any cutting, so received() also holds partial frames and those with
            // a bad length.
            std::lock_guard<std::mutex> lock(mutex);
            received.append(bytes);
        }
        // Frames are gathered first and handled after the loop: a handler may abort the
        // connection, which erases the buffer the loop is reading.
        std::vector<PeerFrame> cut;
        QByteArray &buffer = connection->buffer;
        while (buffer.size() >= 4) {
            const auto *head = reinterpret_cast<const unsigned char *>(buffer.constData());
            // The length counts what follows its own four bytes: eight header bytes and the
            // payload. 00 00 00 0C is 12, which makes a frame of 16 bytes with a payload of 4.
            const quint32 length = (quint32(head[0]) << 24) | (quint32(head[1]) << 16)
                | (quint32(head[2]) << 8) | quint32(head[3]);
            // Less than 8 cannot hold the header fields, and the upper limit keeps length + 4 well
            // within an int.
            if (length < 8 || length > 0x3FFFFFF) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    badLength = true;
                }
                // Has to come before the abort, which erases the entry this reference points into.
                buffer.clear();
                // Abort emits disconnected at once, which takes the lock.
                socket->abort();
                return;
            }
            if (quint32(buffer.size()) < length + 4)
                break;
            PeerFrame frame;
            frame.connection = index;
            frame.raw = buffer.left(int(length) + 4);
            frame.service = head[4];
            frame.checksum = (quint32(head[5]) << 24) | (quint32(head[6]) << 16) | (quint32(head[7]) << 8)
                | quint32(head[8]);
            frame.flags = head[9];
            frame.type = quint16((quint16(head[10]) << 8) | head[11]);
            frame.payload = buffer.mid(12, int(length) - 8);
            // head points into the buffer, so all fields are read before the frame is removed from
            // it.
            buffer.remove(0, int(length) + 4);
            cut.push_back(frame);
        }
        // Each frame is recorded just before its own handler call, so a handler that asks for
        // frames() finds its frame last. The silent flag is read again for each one.
        for (const PeerFrame &frame : cut) {
            FrameHandler handler;
            {
                std::lock_guard<std::mutex> lock(mutex);
                frames.push_back(frame);
                if (!silent)
                    handler = frameHandler;
            }
            if (handler) {
                PeerLink link(socket, index, sendDelayMs.load());
                guarded("frame", [&] { handler(link, frame); });
            }
        }
    }
};

FramePeer::FramePeer() = default;

// Takes the sockets and the server down on the thread they belong to, then ends that thread, and
// deletes the worker last.
FramePeer::~FramePeer()
{
    if (m_worker) {
        runInPeer([this] {
            for (auto &connection : m_worker->connections) {
                // Without this the abort would emit disconnected, whose slot erases from the
                // vector being walked and queues a second deletion of the socket.
                QObject::disconnect(connection.socket, nullptr, m_worker, nullptr);
                connection.socket->abort();
                delete connection.socket;
            }
            m_worker->connections.clear();
            delete m_worker->server;
            m_worker->server = nullptr;
        });
    }
    m_thread.quit();
    m_thread.wait();
    // The thread has ended, so nothing of the worker runs any more.
    delete m_worker;
}

// A second call changes nothing, and the port it names is ignored.
bool FramePeer::start(quint16 port)
{
    if (m_worker)
        return true;
    // The thread's event loop has to run before runInPeer is used, which blocks until that loop
    // has done the work.
    startPeerThread(m_thread, "loopback peer");
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    bool listening = false;
    runInPeer([this, &listening, port] {
        // Created on the peer's thread, because a Qt socket object handles its events on the
        // thread it lives in.
        m_worker->server = new QTcpServer;
        QObject::connect(m_worker->server, &QTcpServer::newConnection, m_worker,
                         [worker = m_worker] { worker->onNewConnection(); });
        listening = m_worker->server->listen(QHostAddress::LocalHost, port);
        // With port 0 the system picks the number, which is known only after listen().
        m_port = m_worker->server->serverPort();
    });
    return listening;
}

// A blocking queued call from the peer's own thread would wait for itself, so there the work runs
// directly. This lets handlers call the peer's methods.
void FramePeer::runInPeer(const std::function<void()> &work)
{
    if (QThread::currentThread() == &m_thread)
        work();
    else
        QMetaObject::invokeMethod(m_worker, work, Qt::BlockingQueuedConnection);
}

// A frame whose handler has already been copied is still answered by the old one.
void FramePeer::setFrameHandler(FrameHandler handler)
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    m_worker->frameHandler = std::move(handler);
}

void FramePeer::setConnectHandler(ConnectHandler handler)
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    m_worker->connectHandler = std::move(handler);
}

void FramePeer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    m_worker->silent = silent;
}

void FramePeer::setSendDelay(int milliseconds)
{
    m_worker->sendDelayMs = std::max(milliseconds, 0);
}

void FramePeer::send(const QByteArray &bytes)
{
    runInPeer([this, bytes] {
        if (auto *connection = m_worker->newest()) {
            PeerLink link(connection->socket, connection->index, m_worker->sendDelayMs.load());
            link.send(bytes);
        }
    });
}

// Leaves writtenAt empty when no connection is up. It is meant for a send delay of 0: with a
// delay, link.send only starts a timer, which cannot fire until this loop has ended.
void FramePeer::sendPaced(const QByteArray &bytes, int count, std::chrono::nanoseconds spacing,
                          std::vector<std::chrono::steady_clock::time_point> &writtenAt)
{
    using Clock = std::chrono::steady_clock;
    writtenAt.clear();
    runInPeer([this, &bytes, count, spacing, &writtenAt] {
        auto *connection = m_worker->newest();
        if (!connection)
            return;
        // Each send leaves at once, not held back for the client's
        // acknowledgement of the one before.
        connection->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        PeerLink link(connection->socket, connection->index, m_worker->sendDelayMs.load());
        // Reserved ahead so that no reallocation falls between timed sends; a negative count would
        // turn into a huge size without the max.
        writtenAt.reserve(std::size_t(std::max(count, 0)));
        Clock::time_point next = Clock::now();
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_until(next);
            // Counted from the due time, not from now, so lateness does not add up: at 1 ms
            // spacing, a second send that leaves at 1.4 ms still has the third due at 2 ms.
            next += spacing;
            writtenAt.push_back(Clock::now());
            link.send(bytes);
        }
    });
}

void FramePeer::sendTo(int connection, const QByteArray &bytes)
{
    runInPeer([this, connection, &bytes] {
        for (auto &open : m_worker->connections) {
            if (open.index == connection) {
                PeerLink link(open.socket, open.index, m_worker->sendDelayMs.load());
                link.send(bytes);
            }
        }
    });
}

void FramePeer::closeConnection()
{
    runInPeer([this] {
        if (auto *connection = m_worker->newest())
            connection->socket->disconnectFromHost();
    });
}

void FramePeer::stopReading()
{
    runInPeer([this] {
        if (Worker::Connection *connection = m_worker->newest()) {
            // Needed besides the buffer limit: onReadyRead would otherwise empty the small buffer
            // each time and reading would go on.
            connection->reading = false;
            // A full read buffer turns the socket's reading off; what the
            // socket holds is never taken, so it stays full.
            connection->socket->setReadBufferSize(1);
        }
    });
}

void FramePeer::abortConnection()
{
    runInPeer([this] {
        if (auto *connection = m_worker->newest())
            connection->socket->abort();
    });
}

void FramePeer::stopListening()
{
    runInPeer([this] {
        // Accepted connections stay open; the server object is kept for the destructor to delete.
        if (m_worker->server)
            m_worker->server->close();
    });
}

int FramePeer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->accepted;
}

int FramePeer::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->open;
}

bool FramePeer::isOpen(int connection) const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->openIndices.count(connection) > 0;
}

std::vector<PeerFrame> FramePeer::frames() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->frames;
}

// Filters the copy that frames() returns. It must not hold the mutex itself, as frames() takes it.
std::vector<PeerFrame> FramePeer::framesOfType(quint16 type) const
{
    std::vector<PeerFrame> found;
    for (const PeerFrame &frame : frames()) {
        if (frame.type == type)
            found.push_back(frame);
    }
    return found;
}

QByteArray FramePeer::received() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->received;
}

bool FramePeer::sawBadLength() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->badLength;
}

// Connection counts, handlers and half-received frames are kept. A frame that began before the
// call is still recorded whole, while received() then holds just its later bytes.
void FramePeer::clearRecords()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    m_worker->frames.clear();
    m_worker->received.clear();
    m_worker->badLength = false;
}

} // namespace kxpeer
