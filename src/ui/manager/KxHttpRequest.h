#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QUrl>

class QThread;

namespace client2 {
namespace net {
class KxHttpClient;
}
} // namespace client2

namespace ui {
namespace manager {

// One URL of the HTTP manager: its own HTTP client in a thread of the
// manager's pool, the last body fetched for the URL and the instant that body
// expires. The object lives in the client's thread, where the client's
// answers reach it directly; start may be called from any thread.
class KxHttpRequest : public QObject
{
    Q_OBJECT

public:
    // A GET that has not been answered after this long is taken for lost.
    static constexpr int kDefaultInFlightLimitMs = 60000;

    KxHttpRequest(QUrl url, QThread *thread);
    ~KxHttpRequest() override;

    QUrl url() const { return m_url; }
    void setInFlightLimitMs(int ms);

    // A fresh body is emitted at once on the calling thread; otherwise a GET
    // is issued unless one is under way.
    void start();

    // The UTC instant of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT");
    // invalid for anything else.
    static QDateTime parseHttpDate(const QByteArray &text);
    // A body is served from memory only before the instant it expires.
    static bool isFresh(const QDateTime &expires, const QDateTime &nowUtc);

signals:
    // A successful answer (2xx), or the fresh body from memory.
    void sigResponse(QUrl url, QByteArray body);
    // No content came: the client's QNetworkReply::NetworkError.
    void sigFailed(QUrl url, int error);

public slots:
    void slotGetExpireTime(QByteArray header);
    void slotResponse(QByteArray body);
    void slotError(int error);

private:
    client2::net::KxHttpClient *m_client;
    const QUrl m_url;
    // The answer's fields arrive on the pool thread while start reads them
    // on the caller's.
    mutable QMutex m_lock;
    QByteArray m_body;
    QDateTime m_expires;
    // The expiry of the answer under way; it takes effect with its body, so
    // that an old body never looks fresh.
    QDateTime m_answerExpires;
    bool m_inFlight;
    QElapsedTimer m_sinceGet;
    int m_inFlightLimitMs;
};

} // namespace manager
} // namespace ui
