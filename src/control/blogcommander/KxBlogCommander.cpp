/*
 * Passes micro-blog requests to the network client and turns its packages into reply records. Each
 * public request emits a private signal whose slot, run in the commander's thread, calls the
 * client. Replies come back through slotBlogResponse, which picks a parser by package type;
 * deliver then emits the record or logs why there is none. The constructor makes the connections
 * this relies on, and asyncInit has to start the client before requests can be carried out.
 */
#include "control/blogcommander/KxBlogCommander.h"

#include <boost/format.hpp>

#include <QThread>

#include "kxlib/LogWriter.h"
#include "control/blogcommander/BlogHandlerTable.h"
#include "control/blogcommander/BlogReplyParser.h"
#include "net/KxBlogClient.h"
#include "net/KxNetTiming.h"
#include "protocol/NetPackage.h"

namespace client2 {
namespace control {
namespace blogcommander {

namespace {

constexpr unsigned short kBlogReply = 1;
constexpr unsigned short kPictureReply = 2;
// The server's answer to the connection's own keep-alive: a sign of life the
// connection has counted already, no reply to a request.
constexpr unsigned short kKeepAliveAnswer = 0x1006;

} // namespace

KxBlogCommander::KxBlogCommander(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_client(nullptr)
    , m_logger(logger)
{
    // Comes first because queued signals can carry only argument types known to the meta-object
    // system.
    registerBlogMetaTypes();
    // Made without a parent, so the QObject tree does not delete it; the destructor has to dispose
    // of it.
    m_client = new net::KxBlogClient(m_logger, nullptr);

    // The connection signals are forwarded signal to signal, with no state kept on the way.
    connect(m_client, &net::KxBlogClient::sigConnectionEstablish, this,
            &KxBlogCommander::sigConnectionEstablish);
    connect(m_client, &net::KxBlogClient::sigConnectionClose, this, &KxBlogCommander::sigConnectionClose);
    connect(m_client, &net::KxBlogClient::sigHappenError, this, &KxBlogCommander::sigHappenError);
    // A functor keeps the package type out of the header; with the
    // commander as context it runs in the commander's thread.
    connect(m_client, &net::KxBlogClient::sigBlogResponse, this,
            [this](::net::NetPackage package) { slotBlogResponse(package); });

    // With the default connection type the slot runs at once when the caller is in the commander's
    // thread, and is queued otherwise. A queued call holds copies of the arguments, so the
    // caller's strings and blocks need not outlive the call.
    connect(this, &KxBlogCommander::sigLogin, this, &KxBlogCommander::slotLogin);
    connect(this, &KxBlogCommander::sigRequestBlog, this, &KxBlogCommander::slotRequestBlog);
    connect(this, &KxBlogCommander::sigRequestPicture, this, &KxBlogCommander::slotRequestPicture);
    connect(this, &KxBlogCommander::sigSendBlog, this, &KxBlogCommander::slotSendBlog);

    // Filled now, before any thread reads it.
    handlerTable();
}

// The client is stopped first. Its deletion is then left to the event loop of the thread it lives
// in, instead of being done in whichever thread destroys the commander.
KxBlogCommander::~KxBlogCommander()
{
    m_client->stop();
    m_client->deleteLater();
}

// Calls the client directly in the caller's thread, not through a signal as the requests do.
void KxBlogCommander::setTiming(const net::KxNetTiming &timing)
{
    m_client->setTiming(timing);
}

void KxBlogCommander::asyncInit(QThread *netThread, QThread *clientThread)
{
    m_client->start(netThread, clientThread);
    // The owner reconnects, by calling syncLogin again.
    m_client->setAutoReconnect(-1);
}

// Returns once the signal is emitted and does not wait for the connection, whatever its name
// suggests.
void KxBlogCommander::syncLogin(const QString &host, quint16 port, const QString &user,
                                const QString &password, qint32 version)
{
    emit sigLogin(host, port, user, password, version, QPrivateSignal());
}

void KxBlogCommander::asyncRequestBlog(const std::string &url, int seq)
{
    emit sigRequestBlog(url, seq, QPrivateSignal());
}

void KxBlogCommander::asyncRequestPicture(const std::string &url, int seq)
{
    emit sigRequestPicture(url, seq, QPrivateSignal());
}

void KxBlogCommander::asyncSendBlog(const std::string &url, const QByteArray &blog, const QByteArray &picture,
                                    int seq)
{
    emit sigSendBlog(url, blog, picture, seq, QPrivateSignal());
}

void KxBlogCommander::slotLogin(QString host, quint16 port, QString, QString, qint32)
{
    m_client->connect(host, port);
}

void KxBlogCommander::slotRequestBlog(std::string url, int seq)
{
    m_client->requestBlog(url, seq);
}

void KxBlogCommander::slotRequestPicture(std::string url, int seq)
{
    m_client->requestPicture(url, seq);
}

void KxBlogCommander::slotSendBlog(std::string url, QByteArray blog, QByteArray picture, int seq)
{
    m_client->sendBlog(url, blog, picture, seq);
}

// The package type selects the framing to expect. A keep-alive answer is passed over without a log
// line; other unknown types are logged with their sequence number and dropped.
void KxBlogCommander::slotBlogResponse(const ::net::NetPackage &package)
{
    if (package.header.type == kBlogReply)
        parseBlogPackage(package);
    else if (package.header.type == kPictureReply)
        parsePicturePackage(package);
    else if (package.header.type != kKeepAliveAnswer)
        client2::kxlib::kStdFileLog.info(boost::format("Blog reply %1% of type %2% dropped")
                                         % static_cast<qint32>(package.header.checksum)
                                         % package.header.type);
}

void KxBlogCommander::parseBlogPackage(const ::net::NetPackage &package)
{
    // The service echoes the request's sequence number in the checksum field.
    const qint32 seq = static_cast<qint32>(package.header.checksum);
    std::string whyDropped;
    // The payload is only borrowed for this call: the reader copies what it keeps, so the record
    // does not depend on the package afterwards.
    const QSharedPointer<KxBlogData> data
        = readBlogReply(package.payload.data(), package.payload.size(), seq, whyDropped);
    deliver(data, seq, "Blog", whyDropped);
}

void KxBlogCommander::parsePicturePackage(const ::net::NetPackage &package)
{
    // The sequence number travels in the checksum field here too, so blog and picture replies are
    // matched in the same way.
    const qint32 seq = static_cast<qint32>(package.header.checksum);
    std::string whyDropped;
    const QSharedPointer<KxBlogData> data
        = readPictureReply(package.payload.data(), package.payload.size(), seq, whyDropped);
    deliver(data, seq, "Picture", whyDropped);
}

// The common end of both parsers: one reply gives either one signal or one log line. For a dropped
// reply the caller hears nothing, so its sequence number stays unanswered.
void KxBlogCommander::deliver(const QSharedPointer<KxBlogData> &data, qint32 seq, const char *kind,
                              const std::string &whyDropped)
{
    if (!data) {
        client2::kxlib::kStdFileLog.info(boost::format("%1% reply %2% dropped: %3%") % kind % seq
                                         % whyDropped);
        return;
    }
    emit sigBlogResponse(data);
}

} // namespace blogcommander
} // namespace control
} // namespace client2
