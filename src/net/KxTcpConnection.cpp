/*
 * Turns calls from any thread into work on one socket and one timer in the network thread: the
 * public methods emit signals, and start() ties these to the do... slots, so a request emitted
 * before start() finds no slot. Socket events come back through the handle... slots, which
 * subclasses can override. Every drop passes through handleStateChanged(), which reports the
 * close, clears the stored addresses and, if wanted, arms a reconnect to the host kept by
 * doConnect(). Only the address copies are shared between threads under m_lock; socket, timer and
 * reconnect state belong to the network thread once started.
 */
#include "net/KxTcpConnection.h"

#include <limits>
#include <new>

#include <QMutexLocker>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "kxlib/KxThreadPool.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace net {

KxTcpConnection::KxTcpConnection(QObject *parent)
    : KxTcpConnection(log4cxx::Logger::getRootLogger(), parent)
{
}

// The three intervals are read from m_timing, which works because m_timing is declared before them
// and so is initialised first.
KxTcpConnection::KxTcpConnection(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_keepAliveInterval(m_timing.keepAliveIntervalMs)
    , m_keepAliveTimeout(m_timing.keepAliveTimeoutMs)
    , m_releaseWait(m_timing.releaseWaitMs)
    , m_logger(std::move(logger))
    , m_lock(QMutex::Recursive)
{
    // Both types travel as signal arguments, and a queued delivery to another thread fails for an
    // unregistered type.
    qRegisterMetaType<QAbstractSocket::SocketError>();
    qRegisterMetaType<QAbstractSocket::SocketState>();
    kxlib::kStdFileLog.debug(boost::format("Create tcp object <0x%1$X>") % kxlib::objectId(this));
}

KxTcpConnection::~KxTcpConnection()
{
    // Runs the release at once when destroyed in the network thread, as the
    // owners do with deleteLater.
    emit sigReleaseSocket();
    emit sigReleaseTimer();
    // Destroyed elsewhere: the queued release can no longer reach this object,
    // so hand socket and timer to their own thread for deletion.
    if (m_socket) {
        // Reached only when the release slots did not run directly above, since each of them sets
        // its pointer to null.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        kxlib::deleteInItsThread(m_socket);
        m_socket = nullptr;
    }
    if (m_timer) {
        kxlib::deleteInItsThread(m_timer);
        m_timer = nullptr;
    }
    kxlib::kStdFileLog.debug(boost::format("Release tcp object <0x%1$X>") % kxlib::objectId(this));
}

void KxTcpConnection::setTiming(const KxNetTiming &timing)
{
    // The intervals are copied out because doSetKeepAliveTimeout() may later change the working
    // value while m_timing keeps what the owner gave.
    m_timing = timing;
    m_keepAliveInterval = timing.keepAliveIntervalMs;
    m_keepAliveTimeout = timing.keepAliveTimeoutMs;
    m_releaseWait = timing.releaseWaitMs;
}

void KxTcpConnection::start(QThread *thread)
{
    QMutexLocker locker(&m_lock);
    // A second call changes nothing, so the object stays in the thread given first.
    if (m_socket)
        return;
    m_socket = new QTcpSocket;
    m_timer = new QTimer;
    m_timer->setSingleShot(false);
    // Qt lets an object be moved only from the thread it lives in and only without a parent.
    // Socket and timer are not children of this object, so each has to be moved by itself.
    moveToThread(thread);
    m_socket->moveToThread(thread);
    m_timer->moveToThread(thread);

    // These connections pick their delivery at each emit: direct in the network thread, queued
    // from elsewhere. Requests queued from one thread keep their order, so a proxy set before
    // connect() is in place when the connection starts.
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, &KxTcpConnection::handleError);
    QObject::connect(m_socket, &QAbstractSocket::connected, this, &KxTcpConnection::handleConnect);
    QObject::connect(m_socket, &QAbstractSocket::bytesWritten, this, &KxTcpConnection::handleWrite);
    QObject::connect(m_socket, &QAbstractSocket::readyRead, this, &KxTcpConnection::doRead);
    QObject::connect(this, &KxTcpConnection::sigConnect, this, &KxTcpConnection::doConnect);
    QObject::connect(this, &KxTcpConnection::sigDisconnect, this, &KxTcpConnection::doDisconnect);
    QObject::connect(this, &KxTcpConnection::sigForceConnectionStop, this,
                     &KxTcpConnection::doForceConnectionStop);
    QObject::connect(this, &KxTcpConnection::sigReleaseSocket, this, &KxTcpConnection::doReleaseSocket);
    QObject::connect(this, &KxTcpConnection::sigStartTimer, this, &KxTcpConnection::doStartTimer);
    QObject::connect(this, &KxTcpConnection::sigStopTimer, this, &KxTcpConnection::doStopTimer);
    QObject::connect(this, &KxTcpConnection::sigReleaseTimer, this, &KxTcpConnection::doReleaseTimer);
    QObject::connect(m_timer, &QTimer::timeout, this, &KxTcpConnection::doKeepAlive);
    QObject::connect(this, &KxTcpConnection::sigWrite, this, &KxTcpConnection::doWrite);
    QObject::connect(this, &KxTcpConnection::sigSetKeepAliveTimeout, this,
                     &KxTcpConnection::doSetKeepAliveTimeout);
    QObject::connect(this, &KxTcpConnection::sigSetProxy, this, &KxTcpConnection::doSetProxy);
    QObject::connect(this, &KxTcpConnection::sigSetAutoReconnect, this, &KxTcpConnection::doSetAutoReconnect);
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, &KxTcpConnection::sigHappenError);
    QObject::connect(m_socket, &QAbstractSocket::stateChanged, this, &KxTcpConnection::handleStateChanged);

    kxlib::kStdFileLog.debug(boost::format("Start tcp object <0x%1$X>") % kxlib::objectId(this));
}

void KxTcpConnection::stop()
{
    // Aborting makes a live socket unconnected, which arms a reconnect while the delay is 0 or
    // more. An owner that wants the connection to stay down sets a negative delay first.
    emit sigForceConnectionStop();
    emit sigStopTimer();
}

void KxTcpConnection::connect(const QString &host, quint16 port)
{
    emit sigConnect(host, port);
}

void KxTcpConnection::disconnect()
{
    emit sigDisconnect();
}

void KxTcpConnection::write(const char *data, qint64 size)
{
    // A block must fit one QByteArray; anything larger could not be a frame.
    if (!data || size <= 0 || size > std::numeric_limits<int>::max())
        return;
    try {
        // QByteArray makes its own copy, so the caller may reuse or free the data as soon as
        // write() returns.
        emit sigWrite(QByteArray(data, int(size)));
    } catch (const std::bad_alloc &) {
        // Nothing is sent and nothing is reported, as for any write that
        // cannot leave.
    }
}

void KxTcpConnection::setProxy(const QNetworkProxy &proxy)
{
    emit sigSetProxy(proxy);
}

void KxTcpConnection::setAutoReconnect(int seconds)
{
    // A negative value switches reconnection off; 0 reconnects as soon as the event loop comes
    // round again.
    emit sigSetAutoReconnect(seconds);
}

void KxTcpConnection::setKeepAliveTimeout(int seconds)
{
    emit sigSetKeepAliveTimeout(seconds);
}

QHostAddress KxTcpConnection::localAddress() const
{
    QMutexLocker locker(&m_lock);
    return m_localAddress;
}

quint16 KxTcpConnection::localPort() const
{
    QMutexLocker locker(&m_lock);
    return m_localPort;
}

QHostAddress KxTcpConnection::peerAddress() const
{
    QMutexLocker locker(&m_lock);
    return m_peerAddress;
}

quint16 KxTcpConnection::peerPort() const
{
    QMutexLocker locker(&m_lock);
    return m_peerPort;
}

QAbstractSocket::SocketState KxTcpConnection::socketState() const
{
    return m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState;
}

void KxTcpConnection::rememberAddresses()
{
    // Other threads must not query the socket itself, so they get these copies, replaced together
    // under the lock.
    QMutexLocker locker(&m_lock);
    m_localAddress = m_socket->localAddress();
    m_localPort = m_socket->localPort();
    m_peerAddress = m_socket->peerAddress();
    m_peerPort = m_socket->peerPort();
}

void KxTcpConnection::forgetAddresses()
{
    QMutexLocker locker(&m_lock);
    m_localAddress.clear();
    m_localPort = 0;
    m_peerAddress.clear();
    m_peerPort = 0;
}

void KxTcpConnection::handleError(QAbstractSocket::SocketError error)
{
    kxlib::kStdFileLog.info(boost::format("Tcp object <0x%1$X> error, reason: [%2%]") % kxlib::objectId(this)
                            % int(error));
}

void KxTcpConnection::handleConnect()
{
    // Comes first, as the log line below and receivers of sigConnectionEstablish read the stored
    // addresses.
    rememberAddresses();
    kxlib::kStdFileLog.info(boost::format("Connected to %1%: %2%, tcp object <0x%3$X>")
                            % peerAddress().toString().toStdString() % peerPort() % kxlib::objectId(this));
    keepAlive(true);
    // The timer runs before the connection is announced, so a receiver that answers with
    // setKeepAliveTimeout(-1) stops a timer already started.
    emit sigStartTimer(m_keepAliveInterval);
    emit sigConnectionEstablish();
}

// Called on the change to the unconnected state, so a failed connection attempt ends here too.
// sigConnectionClose can therefore come without an earlier sigConnectionEstablish, and the log
// then shows an empty peer with port 0.
void KxTcpConnection::handleDisconnect()
{
    kxlib::kStdFileLog.info(boost::format("Disconnected to %1%: %2%, tcp object <0x%3$X>")
                            % peerAddress().toString().toStdString() % peerPort() % kxlib::objectId(this));
    emit sigStopTimer();
    emit sigConnectionClose();
}

void KxTcpConnection::handleWrite(qint64) { }

void KxTcpConnection::handleRead(const QByteArray &) { }

void KxTcpConnection::handleStateChanged(QAbstractSocket::SocketState state)
{
    kxlib::kStdFileLog.debug(boost::format("Tcp connection object <0x%1$X> State changed %2%")
                             % kxlib::objectId(this) % int(state));
    emit sigStateChanged(state);
    if (state != QAbstractSocket::UnconnectedState)
        return;
    // The addresses are cleared only after this call, because its log line still needs the peer.
    handleDisconnect();
    forgetAddresses();
    // A delay of 5 waits 5000 ms and -1 arms nothing. A failed attempt ends in the unconnected
    // state again and arms the next one, so retries go on until the delay is made negative. With
    // this object as context, the call is dropped if the object is destroyed first.
    if (m_autoReconnect >= 0)
        QTimer::singleShot(m_autoReconnect * 1000, this, &KxTcpConnection::doReconnect);
}

void KxTcpConnection::doConnect(const QString &host, quint16 port)
{
    // Kept for doReconnect(), which has no arguments of its own.
    m_host = host;
    m_port = port;
    m_socket->connectToHost(host, port, QIODevice::ReadWrite);
    kxlib::kStdFileLog.info(boost::format("Doing Connect to %1%:%2% <0x%3$X>") % host.toLatin1().constData()
                            % port % kxlib::objectId(this));
}

void KxTcpConnection::doDisconnect()
{
    kxlib::kStdFileLog.debug(boost::format("Tcp object <0x%1$X> -> doDisconnect") % kxlib::objectId(this));
    // Lets unsent data go out first, so the socket may stay in the closing state; doKeepAlive()
    // puts an end to that at its next tick.
    m_socket->disconnectFromHost();
}

void KxTcpConnection::doForceConnectionStop()
{
    kxlib::kStdFileLog.debug(boost::format("Tcp object <0x%1$X> -> doForceConnectionStop")
                             % kxlib::objectId(this));
    // Closes at once and discards whatever is still waiting to be written.
    m_socket->abort();
}

void KxTcpConnection::doReleaseSocket()
{
    if (!m_socket)
        return;
    // Only the destructor releases: the object is no longer whole, so its
    // handlers must not run for the last state changes.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->disconnectFromHost();
    // With nothing left to send the socket is unconnected already, and waiting would then return
    // false and be logged as a failure. Otherwise the wait blocks the network thread, and
    // everything else running in it, for up to m_releaseWait milliseconds.
    const bool done = m_socket->state() == QAbstractSocket::UnconnectedState
        || m_socket->waitForDisconnected(m_releaseWait);
    if (done)
        kxlib::kStdFileLog.info(boost::format("Tcp object <0x%1$X> -> disconnect success")
                                % kxlib::objectId(this));
    else
        kxlib::kStdFileLog.info(boost::format("Tcp object <0x%1$X> -> disconnect failed")
                                % kxlib::objectId(this));
    m_socket->deleteLater();
    // Tells the destructor that nothing is left to hand over.
    m_socket = nullptr;
}

void KxTcpConnection::doStartTimer(qint32 milliseconds)
{
    // Starting a running timer begins a full new period. The pointer is null once doReleaseTimer()
    // has run.
    if (m_timer)
        m_timer->start(milliseconds);
}

void KxTcpConnection::doStopTimer()
{
    if (m_timer)
        m_timer->stop();
}

void KxTcpConnection::doReleaseTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

void KxTcpConnection::doReconnect()
{
    // A reconnect armed before the owner switched reconnection off, or
    // overtaken by a new connect, has nothing left to do.
    if (!m_socket || m_autoReconnect < 0 || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite);
    kxlib::kStdFileLog.info(boost::format("Reconnect to %1%:%2%, tcp object <0x%3$X>")
                            % m_host.toLatin1().constData() % m_port % kxlib::objectId(this));
}

void KxTcpConnection::doWrite(const QByteArray &block)
{
    // Blocks are not kept for later: one that arrives before the connection is made or after it
    // drops is only logged.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        doWriteAux(block.constData(), block.size());
    else
        kxlib::kStdFileLog.debug(boost::format("Write Failed, Tcp object <0x%1$X> is not connected")
                                 % kxlib::objectId(this));
}

void KxTcpConnection::doWriteAux(const char *data, qint64 size)
{
    qint64 offset = 0;
    qint64 remain = size;
    // offset + remain stays equal to size. If 600 of 1000 bytes are taken, the next pass offers
    // the 400 bytes from offset 600.
    while (remain > 0) {
        const qint64 written = m_socket->write(data + offset, remain);
        if (written < 0) {
            kxlib::kStdFileLog.debug(
                boost::format("Write Failed, Tcp connecton object <0x%1$X> leave %2$d bytes")
                % kxlib::objectId(this) % remain);
            return;
        }
        // No progress ends the loop, which would otherwise spin and hold up the network thread.
        if (written == 0)
            return;
        offset += written;
        remain -= written;
    }
}

void KxTcpConnection::doRead()
{
    // TCP keeps no message borders, so one chunk may hold part of a frame or several frames;
    // handleRead() in the subclass has to put them together.
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    // Received data is passed on as a sign of life before the subclass handles the bytes; the
    // timer tick calls the same method with false.
    keepAlive(true);
    handleRead(bytes);
}

void KxTcpConnection::doKeepAlive()
{
    // A close asked for before this tick and still not done waits for unsent
    // data to drain, which a peer that reads nothing never lets happen: it is
    // forced now, and the reconnect follows as after any drop.
    if (socketState() == QAbstractSocket::ClosingState) {
        // The time a close gets depends on where in the period it was asked for: with a 30-second
        // tick, one requested 29 seconds after the last tick has 1 second left.
        kxlib::kStdFileLog.info(boost::format("Tcp object <0x%1$X> close not done by the next tick, aborted")
                                % kxlib::objectId(this));
        doForceConnectionStop();
        return;
    }
    keepAlive(false);
}

void KxTcpConnection::doSetKeepAliveTimeout(qint32 seconds)
{
    kxlib::kStdFileLog.info(boost::format("Set tcp object <0x%1$X> time out %2%") % kxlib::objectId(this)
                            % seconds);
    // A value given while unconnected is dropped, not remembered, so callers set it once the
    // connection is established.
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    if (seconds <= 0) {
        emit sigStopTimer();
        return;
    }
    const int milliseconds = seconds * 1000;
    // An unchanged value leaves the running timer alone, so its current period is not restarted. A
    // new one, say 30 seconds as 30000 ms, is also stored and used by handleConnect() for later
    // connections.
    if (milliseconds != m_keepAliveInterval) {
        emit sigStartTimer(milliseconds);
        m_keepAliveInterval = milliseconds;
    }
}

void KxTcpConnection::doSetProxy(const QNetworkProxy &proxy)
{
    // Takes effect with the next connection attempt; an open connection keeps the route it has.
    m_socket->setProxy(proxy);
}

void KxTcpConnection::doSetAutoReconnect(qint32 seconds)
{
    // Read when the socket becomes unconnected and again when an armed reconnect fires. A negative
    // value thus cancels a pending one, while a different delay does not move it.
    m_autoReconnect = seconds;
}

} // namespace net
} // namespace client2
