#include "net/KxServiceConnection.h"

#include <algorithm>

#include <QMutexLocker>

#include "kxlib/LogWriter.h"

namespace client2 {
namespace net {

KxServiceConnection::KxServiceConnection()
    : KxTcpConnection(log4cxx::Logger::getRootLogger(), nullptr)
{
    QObject::connect(this, &KxServiceConnection::sigKickoutUser, this, &KxServiceConnection::doKickoutUser);
}

KxServiceConnection::~KxServiceConnection() = default;

void KxServiceConnection::kickoutUser()
{
    emit sigKickoutUser();
}

void KxServiceConnection::setManager(IKxNetManager *manager)
{
    QMutexLocker locker(&m_managerLock);
    m_manager = manager;
}

void KxServiceConnection::doKickoutUser()
{
    doSetAutoReconnect(-1);
    doForceConnectionStop();
}

void KxServiceConnection::disconnect()
{
    emit sigForceConnectionStop();
}

std::vector<unsigned char> KxServiceConnection::keepAliveFrame(quint32 now)
{
    // Length 12 - 4, service 0, checksum 0, flags 0, the type, then the time
    // in little-endian order as the servers have always read it.
    return {0x00,
            0x00,
            0x00,
            0x0C,
            0x00,
            0x00,
            0x00,
            0x00,
            0x00,
            0x00,
            0x00,
            static_cast<unsigned char>(kKeepAliveType & 0xFF),
            static_cast<unsigned char>(now & 0xFF),
            static_cast<unsigned char>((now >> 8) & 0xFF),
            static_cast<unsigned char>((now >> 16) & 0xFF),
            static_cast<unsigned char>((now >> 24) & 0xFF)};
}

void KxServiceConnection::keepAlive(bool alive)
{
    const std::time_t now = std::time(nullptr);
    if (alive) {
        m_lastKeepAliveRecvTime = now;
        m_silenceMs = 0;
        m_lateExcused = false;
        m_sinceLastCount.start();
        return;
    }
    bool excused = false;
    if (m_sinceLastCount.isValid()) {
        // A tick more than two intervals after the one before was held up
        // (the thread was busy between events): nothing was sent meanwhile,
        // so the peer had nothing to answer. Such a tick counts the stall as
        // one interval and asks again instead of judging. Only one in a row
        // is excused: a thread whose ticks all come late still judges every
        // other one on the whole silence, so a silent peer is dropped within
        // the time-out and one interval of listening.
        const qint64 sinceTick = m_sinceLastTick.isValid() ? m_sinceLastTick.restart() : 0;
        const qint64 silent = m_sinceLastCount.restart();
        excused = sinceTick > 2 * qint64(keepAliveInterval()) && !m_lateExcused;
        m_lateExcused = excused;
        m_silenceMs += excused ? std::min<qint64>(silent, keepAliveInterval()) : silent;
    }
    if (m_sinceLastCount.isValid() && (excused || m_silenceMs <= keepAliveTimeout())) {
        const std::vector<unsigned char> frame = keepAliveFrame(static_cast<quint32>(now));
        write(reinterpret_cast<const char *>(frame.data()), qint64(frame.size()));
        return;
    }
    kxlib::kStdFileLog.debug(
        boost::format("Tcp connection object <0x%1$X> nowt = %2% lastKeepAliveRecvTime = %3% "
                      "keepAliveTimeout = %4%")
        % kxlib::objectId(this) % now % m_lastKeepAliveRecvTime % (keepAliveTimeout() / 1000));
    doDisconnect();
}

void KxServiceConnection::handleError(QAbstractSocket::SocketError error)
{
    KxTcpConnection::handleError(error);
}

void KxServiceConnection::handleConnect()
{
    // A frame cut off by an earlier drop must not be joined to this stream.
    m_cutter.reset();
    m_sinceLastTick.start();
    KxTcpConnection::handleConnect();
}

void KxServiceConnection::handleDisconnect()
{
    m_cutter.reset();
    KxTcpConnection::handleDisconnect();
}

void KxServiceConnection::handleWrite(qint64 bytes)
{
    QMutexLocker locker(&m_managerLock);
    if (m_manager)
        m_manager->handleWrite(bytes);
}

void KxServiceConnection::handleRead(const QByteArray &bytes)
{
    doParsePackage(bytes);
}

void KxServiceConnection::doParsePackage(const QByteArray &bytes)
{
    FrameCutter::Status status = FrameCutter::Status::Ok;
    {
        QMutexLocker locker(&m_managerLock);
        if (!m_manager)
            return;
        m_manager->handleRead(bytes.size());
        status = m_cutter.feed(reinterpret_cast<const unsigned char *>(bytes.constData()),
                               std::size_t(bytes.size()), [this](std::vector<unsigned char> &body) {
                                   if (m_manager)
                                       m_manager->onPackageReceived(body);
                               });
    }
    if (status == FrameCutter::Status::InvalidLength) {
        // Framing is lost: nothing after this point can be trusted, so the
        // connection is dropped and the reconnect rule takes over.
        kxlib::kStdFileLog.info(
            boost::format("Tcp connection object <0x%1$X> invalid frame length %2%, connection dropped")
            % kxlib::objectId(this) % m_cutter.lastInvalidLength());
        doForceConnectionStop();
    }
}

} // namespace net
} // namespace client2
