#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QThread>

class QTcpServer;
class QTcpSocket;

namespace kxpeer {

// One frame as it arrived: header fields, payload as received and the whole
// frame with its length field.
struct PeerFrame
{
    int connection = 0; // 1 for the first accepted connection
    quint8 service = 0;
    quint32 checksum = 0;
    quint8 flags = 0;
    quint16 type = 0;
    QByteArray payload;
    QByteArray raw;
};

// The accepted connection a handler talks to; only valid inside the handler,
// in the peer's thread.
class PeerLink
{
public:
    // delayMs: how long each frame waits before it leaves, as on a network.
    explicit PeerLink(QTcpSocket *socket, int index, int delayMs = 0)
        : m_socket(socket)
        , m_index(index)
        , m_delayMs(delayMs)
    {
    }
    void send(const QByteArray &bytes);
    void close();
    void abort();
    int index() const { return m_index; }

private:
    QTcpSocket *m_socket;
    int m_index;
    int m_delayMs;
};

// A TCP server on 127.0.0.1 in a thread of its own that speaks the package
// frame: it cuts what it receives by the 4-byte big-endian length, records
// every frame and every byte, and lets the test script its answers. Its own
// frame reading is deliberately separate from the client's. A handler that
// throws costs its frame, never the peer's thread.
class FramePeer
{
public:
    using FrameHandler = std::function<void(PeerLink &link, const PeerFrame &frame)>;
    using ConnectHandler = std::function<void(PeerLink &link)>;

    FramePeer();
    ~FramePeer();
    FramePeer(const FramePeer &) = delete;
    FramePeer &operator=(const FramePeer &) = delete;

    // Listens on the loopback port (0: a free one); false when it cannot.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }

    // Both run in the peer's thread; set them before the client connects.
    void setFrameHandler(FrameHandler handler);
    void setConnectHandler(ConnectHandler handler);
    // When set, nothing is answered: frames are only recorded.
    void setSilent(bool silent);
    // After start: every frame sent afterwards leaves this much later, in order, as over a
    // network with that delay (0, the default: at once).
    void setSendDelay(int milliseconds);

    // Thread-safe operations on the newest connection; they are carried out
    // in the peer's thread and have finished when they return.
    void send(const QByteArray &bytes);
    // Sends the bytes count times, one every spacing, from the peer's own
    // thread (which does nothing else meanwhile), noting the time just before
    // each goes to the socket: latency measured from the wire, with no other
    // thread woken per send.
    void sendPaced(const QByteArray &bytes, int count, std::chrono::nanoseconds spacing,
                   std::vector<std::chrono::steady_clock::time_point> &writtenAt);
    // The same on the connection of that index, when it is still open.
    void sendTo(int connection, const QByteArray &bytes);
    void closeConnection();
    void abortConnection();
    // The newest connection reads nothing more, as a hung peer: its receive
    // window fills and stays shut, and its frames are no longer answered.
    void stopReading();
    // Stops accepting: later connection attempts are refused.
    void stopListening();

    int connectionCount() const;
    int openConnections() const;
    bool isOpen(int connection) const;
    std::vector<PeerFrame> frames() const;
    std::vector<PeerFrame> framesOfType(quint16 type) const;
    QByteArray received() const;
    // Set when a received length could not be a frame; the peer then closed.
    bool sawBadLength() const;
    void clearRecords();

private:
    class Worker;
    void runInPeer(const std::function<void()> &work);

    QThread m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace kxpeer
