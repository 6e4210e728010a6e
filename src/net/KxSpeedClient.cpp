/*
 * Runs a one-shot probe: start() opens a connection in the shared network thread, the established
 * connection sends one keep-alive, the server's offer is answered with a request for the service,
 * and the address that comes back is reported with the elapsed time. A close, a socket error or
 * the time-out ends in stop(), which reports a failure unless a result has already gone out.
 * m_reported and m_stopped, set under the recursive m_lock, keep the report and the shutdown to
 * one each.
 */
#include "net/KxSpeedClient.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "kxlib/GbkCodec.h"
#include "kxlib/LogWriter.h"
#include "net/KxNetMetaTypes.h"
#include "net/KxServiceConnection.h"
#include "net/ServiceClientSetup.h"
#include "protocol/BytePrimitives.h"
#include "protocol/NetPackage.h"
#include "protocol/ServerAddressInfo.h"
#include "protocol/ServerAddressRequest.h"

namespace client2 {
namespace net {

namespace {

constexpr quint16 kAddressOffer = 0x1043;
constexpr quint16 kAddressInfo = 0x1039;

} // namespace

QThread *KxSpeedClient::s_networkdThread = nullptr;

KxSpeedClient::KxSpeedClient(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // Comes before any emit, because queued delivery needs argument types known to Qt's
    // meta-object system.
    registerNetMetaTypes();
    m_timer->setSingleShot(true);
    QObject::connect(this, &KxSpeedClient::sigPackageReceived, this, &KxSpeedClient::slotPackageReceived);
    QObject::connect(m_timer, &QTimer::timeout, this, &KxSpeedClient::slotTimeout);
}

KxSpeedClient::~KxSpeedClient()
{
    // Silences the time-out and the object's own frame signal first, so neither slot runs while
    // the connection is being given up.
    m_timer->stop();
    QObject::disconnect(m_timer, nullptr, this, nullptr);
    QObject::disconnect(this, nullptr, this, nullptr);
    releaseServiceConnection(this, m_connection);
}

void KxSpeedClient::setNetworkThread(QThread *thread)
{
    s_networkdThread = thread;
}

void KxSpeedClient::setTiming(const KxNetTiming &timing)
{
    m_timing = timing;
}

void KxSpeedClient::start(QString host, quint16 port, QString serviceName, int id)
{
    QMutexLocker locker(&m_lock);
    // Stored before the early exits, since the failure report from stop() carries both.
    m_serviceName = serviceName;
    m_id = id;
    if (m_connection)
        return;
    if (!s_networkdThread || s_networkdThread->isFinished()) {
        // Without a running network thread the connection could never run.
        kxlib::kStdFileLog.info(boost::format("Speed client <0x%1$X> has no network thread")
                                % kxlib::objectId(this));
        stop();
        return;
    }
    m_connection = new KxServiceConnection;
    m_connection->setTiming(m_timing);
    m_connection->setManager(this);
    m_connection->setAutoReconnect(-1);
    m_connection->start(s_networkdThread);
    QObject::connect(m_connection, &KxTcpConnection::sigConnectionEstablish, this,
                     &KxSpeedClient::slotConnectionEstablish);
    QObject::connect(m_connection, &KxTcpConnection::sigConnectionClose, this,
                     &KxSpeedClient::slotConnectionClose);
    QObject::connect(m_connection, &KxTcpConnection::sigHappenError, this, &KxSpeedClient::slotHappenError);
    // A QTimer must be started in its own thread, so start() has to be called in the thread this
    // object lives in.
    m_timer->start(m_timing.speedTimeoutMs);
    m_connection->connect(host, port);
    // Started right after the connect request, so the reported time includes connection set-up.
    m_stopwatch.start();
}

void KxSpeedClient::stop()
{
    QMutexLocker locker(&m_lock);
    if (!m_reported) {
        // Set before the emit: a directly connected receiver that calls stop() again finds the
        // report already made.
        m_reported = true;
        emit sigServerInfo(m_serviceName, QString(), QStringLiteral("0.0.0.0"), 0, -1, m_id);
    }
    if (!m_stopped && m_connection) {
        m_stopped = true;
        m_connection->stop();
    }
}

void KxSpeedClient::setProxy(const QNetworkProxy &proxy)
{
    if (m_connection)
        m_connection->setProxy(proxy);
}

void KxSpeedClient::handleWrite(qint64) { }

void KxSpeedClient::handleRead(int) { }

void KxSpeedClient::onPackageReceived(std::vector<unsigned char> &frame)
{
    emit sigPackageReceived(frame);
}

void KxSpeedClient::slotConnectionEstablish()
{
    if (!m_connection)
        return;
    // One keep-alive asks the server to offer; the periodic ones are not wanted.
    m_connection->setKeepAliveTimeout(-1);
    // The lambda runs in the connection's thread and captures only the local pointer, so it does
    // not touch this object from there.
    KxServiceConnection *connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection] { connection->keepAlive(false); });
}

void KxSpeedClient::slotConnectionClose()
{
    stop();
}

void KxSpeedClient::slotHappenError(QAbstractSocket::SocketError)
{
    stop();
}

void KxSpeedClient::slotTimeout()
{
    stop();
}

void KxSpeedClient::slotPackageReceived(std::vector<quint8> frame)
{
    ::net::NetPackage package;
    // The read must end exactly at the frame's size; otherwise the frame is ignored and the probe
    // goes on waiting.
    if (frame.size() < ::net::NetPackage::kMinLength
        || package.read(frame.data(), std::uint32_t(frame.size()), 0) != int(frame.size()))
        return;
    if (package.header.type == kAddressOffer) {
        ::net::protocal::ServerAddressRequest request(utils::toGbkString(m_serviceName), std::string(),
                                                      std::string(), 1);
        ::net::NetPackage out;
        request.write(out.payload, 0);
        out.header.type = request.protocolNum();
        const std::vector<unsigned char> bytes = out.toVector();
        if (m_connection)
            m_connection->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return;
    }
    if (package.header.type != kAddressInfo)
        return;
    ::net::protocal::ServerAddressInfo info;
    if (info.read(package.payload, 0) == ::net::kBadPosition) {
        // Half an answer is no answer; the time-out reports the failure.
        kxlib::kStdFileLog.info(boost::format("Speed client <0x%1$X> dropped an unreadable answer")
                                % kxlib::objectId(this));
        return;
    }
    QMutexLocker locker(&m_lock);
    if (m_reported)
        return;
    const int elapsed = (info.address.empty() || info.address == "0.0.0.0") ? -1 : int(m_stopwatch.elapsed());
    m_reported = true;
    emit sigServerInfo(utils::fromGbkString(info.text1), utils::fromGbkString(info.text2),
                       utils::fromGbkString(info.address), info.port, elapsed, m_id);
    // With m_reported set this only shuts the connection down. It locks m_lock a second time,
    // which is why the mutex is recursive.
    stop();
}

} // namespace net
} // namespace client2
