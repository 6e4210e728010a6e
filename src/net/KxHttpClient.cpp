#include "net/KxHttpClient.h"

#include <thread>

#include <QMetaType>
#include <QNetworkAccessManager>
#include <QThread>

#include "kxlib/LogWriter.h"

namespace client2 {
namespace net {

namespace {

// How many redirects lie behind a request the client issued itself.
const QNetworkRequest::Attribute kRedirectsFollowed = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

void logThread(const char *where)
{
    kxlib::kStdFileLog.debug(boost::format("Thread #%1%: <<%2%>>") % std::this_thread::get_id() % where);
}

// The client decides on every redirect itself; the manager only reports them.
QNetworkRequest prepared(const QNetworkRequest &request, int followed)
{
    QNetworkRequest out(request);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    out.setAttribute(kRedirectsFollowed, followed);
    return out;
}

} // namespace

KxHttpClient::KxHttpClient(QThread *thread, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager)
{
    qRegisterMetaType<QNetworkRequest>("QNetworkRequest");
    qRegisterMetaType<QNetworkProxy>("QNetworkProxy");
    qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
    if (thread) {
        m_manager->moveToThread(thread);
        moveToThread(thread);
    }
    QObject::connect(m_manager, &QNetworkAccessManager::finished, this, &KxHttpClient::dohttpFinished);
    QObject::connect(this, &KxHttpClient::sigGet, this, &KxHttpClient::doGet);
    QObject::connect(this, &KxHttpClient::sigPost, this, &KxHttpClient::doPost);
    QObject::connect(this, &KxHttpClient::sigRelease, this, &KxHttpClient::doRelease);
    QObject::connect(this, &KxHttpClient::sigProxy, this, &KxHttpClient::doSetProxy);
}

KxHttpClient::KxHttpClient(QThread *thread, log4cxx::LoggerPtr, QObject *parent)
    : KxHttpClient(thread, parent)
{
}

KxHttpClient::~KxHttpClient()
{
    // A release queued to this object would be lost with it; deleteLater
    // reaches the manager in its own thread from anywhere.
    if (m_manager) {
        QObject::disconnect(m_manager, nullptr, this, nullptr);
        m_manager->deleteLater();
        m_manager = nullptr;
    }
    emit sigRelease();
}

void KxHttpClient::getURL(const QNetworkRequest &request)
{
    emit sigGet(request);
}

void KxHttpClient::post(const QNetworkRequest &request, const QByteArray &body)
{
    emit sigPost(request, body);
}

void KxHttpClient::setProxy(const QNetworkProxy &proxy)
{
    emit sigProxy(proxy);
}

QNetworkReply::NetworkError KxHttpClient::checkRedirect(const QUrl &current, const QUrl &target, int followed,
                                                        QUrl &next)
{
    next = QUrl();
    if (followed >= kMaxRedirects)
        return QNetworkReply::TooManyRedirectsError;
    const QUrl resolved = current.resolved(target);
    const QString scheme = resolved.scheme().toLower();
    // Anything but the web (file:, ftp:, data:) would let a server make the
    // client read elsewhere and deliver it as content.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QNetworkReply::ProtocolUnknownError;
    if (current.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
        return QNetworkReply::InsecureRedirectError;
    next = resolved;
    return QNetworkReply::NoError;
}

void KxHttpClient::doGet(const QNetworkRequest &request)
{
    if (m_manager)
        m_manager->get(prepared(request, 0));
    logThread("client2::net::KxHttpClient::doGet");
}

void KxHttpClient::doPost(const QNetworkRequest &request, const QByteArray &body)
{
    if (m_manager)
        m_manager->post(prepared(request, 0), body);
    logThread("client2::net::KxHttpClient::doPost");
}

void KxHttpClient::doSetProxy(const QNetworkProxy &proxy)
{
    if (m_manager)
        m_manager->setProxy(proxy);
}

void KxHttpClient::fail(QNetworkReply::NetworkError error)
{
    // The address may carry tokens or credentials, so only the code is logged.
    kxlib::kStdFileLog.info(boost::format("HTTP request failed with error %1%") % int(error));
    emit sigError(error);
}

void KxHttpClient::dohttpFinished(QNetworkReply *reply)
{
    logThread("client2::net::KxHttpClient::dohttpFinished");
    reply->deleteLater();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->error());
        return;
    }
    if (!target.isEmpty()) {
        const int followed = reply->request().attribute(kRedirectsFollowed).toInt();
        QUrl next;
        const QNetworkReply::NetworkError verdict
            = checkRedirect(reply->request().url(), target, followed, next);
        if (verdict != QNetworkReply::NoError) {
            fail(verdict);
            return;
        }
        // Only the address goes on: the headers of the first request do not.
        if (m_manager)
            m_manager->get(prepared(QNetworkRequest(next), followed + 1));
        return;
    }
    // A redirect status without a target, or any other status outside 2xx
    // that the manager did not flag, is not the content that was asked for.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
        fail(QNetworkReply::UnknownContentError);
        return;
    }
    const QByteArray body = reply->readAll();
    emit sigGetExpireTime(reply->rawHeader("Expires"));
    emit sigResponse(body);
}

void KxHttpClient::dohttpReadyRead()
{
    logThread("client2::net::KxHttpClient::dohttpReadyRead");
}

void KxHttpClient::doRelease()
{
    if (m_manager) {
        m_manager->deleteLater();
        m_manager = nullptr;
    }
}

} // namespace net
} // namespace client2
