#pragma once

#include <ctime>

#include <QElapsedTimer>
#include <QMutex>

#include "kxlib/KxExport.h"
#include "net/FrameCutter.h"
#include "net/IKxNetManager.h"
#include "net/KxTcpConnection.h"

namespace client2 {
namespace net {

// The connection every server client uses: cuts the stream into frames for
// its manager, sends keep-alive frames and drops a silent peer, and obeys a
// kick-out by closing for good.
class KXNET_EXPORT KxServiceConnection : public KxTcpConnection
{
    Q_OBJECT

public:
    static constexpr quint16 kKeepAliveType = 0x0006;

    KxServiceConnection();
    ~KxServiceConnection() override;

    virtual void kickoutUser();
    // Callable from any thread: after it returns no call reaches the old
    // manager any more.
    virtual void setManager(IKxNetManager *manager);

    void disconnect() override;
    void keepAlive(bool alive) override;

    // The complete keep-alive frame for a time in seconds.
    static std::vector<unsigned char> keepAliveFrame(quint32 now);

signals:
    void sigKickoutUser();

protected slots:
    void doKickoutUser();

protected:
    void handleError(QAbstractSocket::SocketError error) override;
    void handleConnect() override;
    void handleDisconnect() override;
    void handleWrite(qint64 bytes) override;
    void handleRead(const QByteArray &bytes) override;

private:
    void doParsePackage(const QByteArray &bytes);

    FrameCutter m_cutter;
    std::time_t m_lastKeepAliveRecvTime = 0;
    // Silence is measured on a monotonic clock; the wall-clock time above is
    // what the log line shows. Only the time this connection could listen
    // counts: a tick that comes long after the one before (the thread was
    // held up) counts as one interval and judges nothing, so the peer is
    // judged on what it was asked, not on a stall of ours; the next tick
    // judges even when it is late too.
    qint64 m_silenceMs = 0;
    bool m_lateExcused = false; // the last tick was a late one excused
    QElapsedTimer m_sinceLastCount; // since the last receipt or tick
    QElapsedTimer m_sinceLastTick; // since the last tick or the connection
    IKxNetManager *m_manager = nullptr;
    // Held while the manager is called, so a manager that detaches itself is
    // never called afterwards.
    QMutex m_managerLock {QMutex::Recursive};
};

} // namespace net
} // namespace client2
