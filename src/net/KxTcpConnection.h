#pragma once

#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QString>

#include "kxlib/KxExport.h"
#include "net/KxNetTiming.h"

class QTcpSocket;
class QThread;
class QTimer;

namespace client2 {
namespace net {

// One TCP socket living in a network thread of its own. Every public
// operation only emits a signal; the work is done by a slot in the network
// thread (at once when the caller already is there). Adds reconnection after a
// delay, a periodic keep-alive tick and a bounded graceful release. The
// keep-alive action and the handling of received bytes belong to subclasses.
class KXNET_EXPORT KxTcpConnection : public QObject
{
    Q_OBJECT

public:
    explicit KxTcpConnection(QObject *parent);
    explicit KxTcpConnection(log4cxx::LoggerPtr logger = log4cxx::Logger::getRootLogger(),
                             QObject *parent = nullptr);
    ~KxTcpConnection() override;

    // Intervals; taken before start (not synchronised).
    void setTiming(const KxNetTiming &timing);
    const KxNetTiming &timing() const { return m_timing; }

    virtual void start(QThread *thread);
    virtual void stop();
    virtual void connect(const QString &host, quint16 port);
    virtual void disconnect();
    virtual void keepAlive(bool alive) = 0;

    void write(const char *data, qint64 size);
    void setProxy(const QNetworkProxy &proxy);
    void setAutoReconnect(int seconds);
    void setKeepAliveTimeout(int seconds);

    // Copies taken in the network thread when the connection is made; empty
    // while unconnected.
    QHostAddress localAddress() const;
    quint16 localPort() const;
    QHostAddress peerAddress() const;
    quint16 peerPort() const;

signals:
    void sigConnect(QString host, quint16 port);
    void sigDisconnect();
    void sigForceConnectionStop();
    void sigReleaseSocket();
    void sigStartTimer(qint32 milliseconds);
    void sigStopTimer();
    void sigReleaseTimer();
    void sigWrite(QByteArray block);
    void sigSetKeepAliveTimeout(qint32 seconds);
    void sigSetProxy(QNetworkProxy proxy);
    void sigSetAutoReconnect(qint32 seconds);
    void sigConnectionEstablish();
    void sigConnectionClose();
    void sigHappenError(QAbstractSocket::SocketError error);
    void sigStateChanged(QAbstractSocket::SocketState state);

protected slots:
    virtual void handleError(QAbstractSocket::SocketError error);
    virtual void handleConnect();
    virtual void handleDisconnect();
    virtual void handleWrite(qint64 bytes);
    virtual void handleRead(const QByteArray &bytes);
    virtual void handleStateChanged(QAbstractSocket::SocketState state);

    void doConnect(const QString &host, quint16 port);
    void doDisconnect();
    void doForceConnectionStop();
    void doReleaseSocket();
    void doStartTimer(qint32 milliseconds);
    void doStopTimer();
    void doReleaseTimer();
    void doReconnect();
    void doWrite(const QByteArray &block);
    void doWriteAux(const char *data, qint64 size);
    void doRead();
    void doKeepAlive();
    void doSetKeepAliveTimeout(qint32 seconds);
    void doSetProxy(const QNetworkProxy &proxy);
    void doSetAutoReconnect(qint32 seconds);

protected:
    // Network thread only.
    QAbstractSocket::SocketState socketState() const;
    int autoReconnectDelay() const { return m_autoReconnect; }
    int keepAliveInterval() const { return m_keepAliveInterval; }
    int keepAliveTimeout() const { return m_keepAliveTimeout; }

private:
    void rememberAddresses();
    void forgetAddresses();

    KxNetTiming m_timing;
    QString m_host;
    quint16 m_port = 0;
    int m_autoReconnect = -1;
    // Both in milliseconds; the public setter takes seconds.
    int m_keepAliveInterval;
    int m_keepAliveTimeout;
    int m_releaseWait;
    log4cxx::LoggerPtr m_logger;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    mutable QMutex m_lock;

    // Written in the network thread, read by the accessors under the lock.
    QHostAddress m_localAddress;
    quint16 m_localPort = 0;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
};

} // namespace net
} // namespace client2
