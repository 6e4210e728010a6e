#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

namespace client2 {
namespace kxlib {
class KxThreadPool;
}
} // namespace client2

namespace ui {
namespace manager {

class IHttpReceive;
class KxHttpRequest;

// The GUI program's way to fetch a web resource by URL and hand its text to
// whoever asked. Each URL has one request object, with its own HTTP client in
// a thread of the manager's pool, that keeps the last good body and serves it
// again until the server's expiry date; while a GET is under way, further
// askers of the URL wait for its answer. Receivers are served once per ask.
class KxHttpMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int kThreadCount = 4;

    explicit KxHttpMgr(QObject *parent = nullptr);
    ~KxHttpMgr() override;

    // 0 when the receiver waits for the URL, -1 when it cannot (no receiver,
    // no thread to fetch in). The receiver must outlive the answer.
    int request(const QString &url, IHttpReceive *receiver);
    int requestUrl(const QUrl &url, IHttpReceive *receiver);

    // How long a GET may stay unanswered before the URL is asked again; for
    // requests made from now on.
    void setInFlightLimitMs(int ms);

    // UTF-8 when the bytes are UTF-8 with at least one multi-byte sequence,
    // else the system code page (GBK).
    static QString decodeBody(const QByteArray &body);

public slots:
    // From the request objects, on a pool thread or the asking thread.
    void slotResponse(QUrl url, QByteArray body);
    void slotFailed(QUrl url, int error);

public:
    // Ends every request and stops the pool; when it returns no receiver is
    // being called or will be. Later asks are refused. The Manager calls it
    // when the program ends; a derived manager calls it before it lets go of
    // receivers of its own.
    void shutdown();

protected:
    // A GET of its own for this receiver alone: never served from memory,
    // never kept, never joined with other asks of the same URL. For
    // requests that change something on the server.
    int requestOnce(const QUrl &url, IHttpReceive *receiver);

private:
    // The receivers waiting for the URL, taken out of the table.
    QList<IHttpReceive *> takeReceivers(const QUrl &url);
    void onceAnswered(KxHttpRequest *request, const QUrl &url, const QByteArray *body, int error);

    client2::kxlib::KxThreadPool *m_pool;
    // The tables are filled on the GUI thread and emptied on pool threads.
    QMutex m_lock;
    QMap<QUrl, KxHttpRequest *> m_requests;
    QMap<QUrl, QList<IHttpReceive *>> m_receivers;
    QMap<KxHttpRequest *, IHttpReceive *> m_onceRequests;
    int m_inFlightLimitMs;
};

} // namespace manager
} // namespace ui
