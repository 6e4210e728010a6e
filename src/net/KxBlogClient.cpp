/*
 * Connects the frame functions to a service connection and a traffic watch. Requests are built
 * into a frame and written to the connection; incoming bodies arrive in onPackageReceived, travel
 * by signal to doPackageReceived, are decoded there and leave as sigBlogResponse. Connection and
 * watch exist only after start, and until then connect, setProxy and setAutoReconnect have no
 * effect. The lock is taken by start and stop alone.
 */
#include "net/KxBlogClient.h"

#include <QMetaType>
#include <QMutexLocker>
#include <QThread>

#include "kxlib/KxThreadPool.h"
#include "kxlib/LogWriter.h"
#include "net/BlogFrames.h"
#include "net/KxNetMetaTypes.h"
#include "net/KxServiceConnection.h"
#include "net/KxTrafficWatch.h"
#include "net/ServiceClientSetup.h"

namespace client2 {
namespace net {

namespace {

void registerBlogMetaTypes()
{
    registerNetMetaTypes();
    // Qt looks up a queued argument's type by its name as text, so both spellings are registered.
    qRegisterMetaType<::net::NetPackage>("::net::NetPackage");
    qRegisterMetaType<::net::NetPackage>("net::NetPackage");
}

} // namespace

KxBlogClient::KxBlogClient(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_logger(std::move(logger))
{
    registerBlogMetaTypes();
    // An automatic connection: when the signal is emitted in a thread other than this object's
    // own, the frame is copied and queued, and decoding runs in this object's thread.
    QObject::connect(this, &KxBlogClient::sigPackageReceived, this, &KxBlogClient::doPackageReceived);
}

KxBlogClient::~KxBlogClient()
{
    // Detach first: afterwards the network thread calls nothing of this
    // object, so the traffic watch it counts into can go.
    releaseServiceConnection(this, m_connection);
    if (m_trafficWatch) {
        kxlib::deleteInItsThread(m_trafficWatch);
        m_trafficWatch = nullptr;
    }
}

void KxBlogClient::setTiming(const KxNetTiming &timing)
{
    // Only stored here. The watch and the connection get it when start creates them, so a later
    // change does not reach them.
    m_timing = timing;
}

void KxBlogClient::start(QThread *netThread, QThread *clientThread)
{
    QMutexLocker locker(&m_lock);
    // The watch comes before the connection, so it is there when the first byte counts are
    // reported. Each is created only if missing, which makes a repeated start keep the existing
    // ones.
    if (!m_trafficWatch)
        m_trafficWatch = makeTrafficWatch(clientThread, m_logger, m_timing);
    if (!m_connection)
        m_connection = startServiceConnection(this, netThread, clientThread, m_timing);
}

void KxBlogClient::stop()
{
    QMutexLocker locker(&m_lock);
    // The pointer stays set after stopping, so a later start creates no second connection and the
    // destructor still has this one to release.
    if (m_connection)
        m_connection->stop();
}

void KxBlogClient::connect(const QString &host, quint16 port)
{
    if (m_connection)
        m_connection->connect(host, port);
}

void KxBlogClient::setProxy(const QNetworkProxy &proxy)
{
    if (m_connection)
        m_connection->setProxy(proxy);
}

void KxBlogClient::setAutoReconnect(int seconds)
{
    if (m_connection)
        m_connection->setAutoReconnect(seconds);
}

bool KxBlogClient::requestBlog(const std::string &text, int requestId)
{
    // Empty attachments still take up their length fields in the frame, each with the value zero.
    return sendBlog(text, QByteArray(), QByteArray(), requestId);
}

bool KxBlogClient::requestPicture(const std::string &name, int requestId)
{
    std::vector<unsigned char> frame;
    const BlogRequestError error = buildPictureRequest(name, requestId, frame);
    // The log gets the request id and the reason, not the name itself.
    if (error != BlogRequestError::None) {
        kxlib::kStdFileLog.info(boost::format("Blog picture request %1% refused: %2%") % requestId
                                % blogRequestErrorText(error));
        return false;
    }
    return writeFrame(frame);
}

bool KxBlogClient::sendBlog(const std::string &text, const QByteArray &first, const QByteArray &second,
                            int requestId)
{
    std::vector<unsigned char> frame;
    const BlogRequestError error = buildBlogRequest(text, first, second, requestId, frame);
    if (error != BlogRequestError::None) {
        kxlib::kStdFileLog.info(boost::format("Blog request %1% refused: %2%") % requestId
                                % blogRequestErrorText(error));
        return false;
    }
    return writeFrame(frame);
}

bool KxBlogClient::writeFrame(const std::vector<unsigned char> &frame)
{
    if (!m_connection)
        return false;
    // True from here means that the frame was handed to the connection, not that it has reached
    // the server.
    m_connection->write(reinterpret_cast<const char *>(frame.data()), qint64(frame.size()));
    return true;
}

void KxBlogClient::handleWrite(qint64 bytes)
{
    // Without a watch the bytes simply go uncounted.
    if (m_trafficWatch)
        m_trafficWatch->watch("client->blog", double(bytes));
}

void KxBlogClient::handleRead(int bytes)
{
    if (m_trafficWatch)
        m_trafficWatch->watch("blog->client", double(bytes));
}

void KxBlogClient::onPackageReceived(std::vector<unsigned char> &frame)
{
    // Runs in the network thread, so it only passes the frame on and leaves XOR and inflating to
    // the slot.
    emit sigPackageReceived(frame);
}

void KxBlogClient::doPackageReceived(std::vector<quint8> frame)
{
    ::net::NetPackage package;
    // An answer that does not decode completely is dropped.
    if (!decodeBlogAnswer(frame.data(), frame.size(), package)) {
        kxlib::kStdFileLog.info(boost::format("Blog answer of %1% bytes dropped: cannot be decoded")
                                % frame.size());
        return;
    }
    // The owner can match the answer to its request by header.checksum, which carries the request
    // id.
    emit sigBlogResponse(package);
}

} // namespace net
} // namespace client2
