#pragma once

#include <log4cxx/logger.h>

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

#include "kxlib/KxExport.h"

class QAuthenticator;
class QNetworkAccessManager;
class QThread;

namespace client2 {
namespace net {

// HTTP GET and POST in a thread of the caller's choosing over one
// QNetworkAccessManager. Every request ends with exactly one of two signals:
// sigResponse (preceded by sigGetExpireTime) for a successful answer, or
// sigError for a network error, an HTTP error status or a refused redirect,
// so that an error page is never taken for content. Redirects are followed
// by the client itself, at most kMaxRedirects times and never from https to
// plain http.
class KXNET_EXPORT KxHttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRedirects = 10;

    explicit KxHttpClient(QThread *thread, QObject *parent = nullptr);
    // The logger is not kept; the client logs to the standard file logger.
    KxHttpClient(QThread *thread, log4cxx::LoggerPtr logger, QObject *parent = nullptr);
    ~KxHttpClient() override;

    void getURL(const QNetworkRequest &request);
    void post(const QNetworkRequest &request, const QByteArray &body);
    void setProxy(const QNetworkProxy &proxy);

    // Whether an answer for current that redirects to target (absolute or
    // relative) may be followed when followed redirects lie behind it:
    // NoError with next set to the address to get, or the error that ends
    // the request.
    static QNetworkReply::NetworkError checkRedirect(const QUrl &current, const QUrl &target, int followed,
                                                     QUrl &next);

signals:
    void sigResponse(QByteArray body);
    void sigGetExpireTime(QByteArray expires);
    void sigAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void sigProxy(QNetworkProxy proxy);
    void sigUpdateDataReadProgress(qint64 read, qint64 total);
    void sigError(QNetworkReply::NetworkError error);
    void sigGet(QNetworkRequest request);
    void sigPost(QNetworkRequest request, QByteArray body);
    void sigRelease();

protected slots:
    void dohttpFinished(QNetworkReply *reply);
    void dohttpReadyRead();
    void doSetProxy(const QNetworkProxy &proxy);
    void doGet(const QNetworkRequest &request);
    void doPost(const QNetworkRequest &request, const QByteArray &body);
    void doRelease();

private:
    void fail(QNetworkReply::NetworkError error);

    QNetworkAccessManager *m_manager;
};

} // namespace net
} // namespace client2
