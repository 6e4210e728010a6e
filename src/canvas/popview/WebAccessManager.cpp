/*
 * Filters the requests of a web view by URL before they reach the network. createRequest asks
 * permits: an accepted request goes to Qt's own implementation, and a refused one gets a
 * RefusedReply and a log line. The caller receives a QNetworkReply either way and learns of a
 * refusal through the usual error and finished signals.
 */
#include "canvas/popview/WebAccessManager.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "canvas/popview/WebAllowList.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace popview {

namespace {

using client2::kxlib::KxLogger;

// The answer to a refused request: no bytes, "access denied", finished on
// the next turn of the event loop as a network reply would.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(const QNetworkRequest &request, QNetworkAccessManager::Operation operation, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setError(ContentAccessDenied, QStringLiteral("Refused by the web pop-up"));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Deferred because the caller can connect to the reply only after it has been returned;
        // signals emitted in the constructor would be lost. With this as context, the timer does
        // nothing if the reply is deleted first.
        QTimer::singleShot(0, this, [this] {
            setFinished(true);
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }

    // There is no transfer to stop, and the finish is already scheduled.
    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

WebAccessManager::WebAccessManager(bool webAccess, const QUrl &localPage, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_webAccess(webAccess)
    , m_localPage(localPage)
{
}

bool WebAccessManager::permits(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (m_webAccess && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return true;
    // The fragment is removed from the request, so jumps within the local page pass, but a
    // different query does not match. The empty test keeps an empty request URL from matching when
    // no page was named.
    return !m_localPage.isEmpty() && url.adjusted(QUrl::RemoveFragment) == m_localPage;
}

QNetworkReply *WebAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                               QIODevice *outgoingData)
{
    if (permits(request.url()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // Logs the origin only, which keeps paths and queries out of the log.
    KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Web pop-up: request to %s refused",
                              WebAllowList::originOf(request.url()).toUtf8().constData());
    return new RefusedReply(request, op, this);
}

} // namespace popview
} // namespace canvas
