/*
 * Fetches URLs on a pool of threads and hands the answers to receivers. requestUrl() keeps one
 * request object per URL and a list of waiting receivers, so several callers can share an answer;
 * requestOnce() makes a request for one receiver and deletes it after the answer. The signals are
 * connected directly, so a receiver is called in the thread that emits them and must be ready for
 * that. m_lock guards the pool, the maps and the time limit, and is released before a request is
 * started or a receiver called.
 */
#include "ui/manager/KxHttpMgr.h"

#include <utility>

#include <QMutexLocker>
#include <QThread>

#include "kxlib/GbkCodec.h"
#include "kxlib/KxThreadPool.h"
#include "ui/manager/GeneralUtils.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/KxHttpRequest.h"

namespace ui {
namespace manager {

KxHttpMgr::KxHttpMgr(QObject *parent)
    : QObject(parent)
    , m_pool(new client2::kxlib::KxThreadPool)
    , m_inFlightLimitMs(KxHttpRequest::kDefaultInFlightLimitMs)
{
    m_pool->setThreadCount(kThreadCount);
    m_pool->start();
}

KxHttpMgr::~KxHttpMgr()
{
    shutdown();
}

void KxHttpMgr::shutdown()
{
    client2::kxlib::KxThreadPool *pool = nullptr;
    QList<KxHttpRequest *> requests;
    {
        QMutexLocker locker(&m_lock);
        requests = m_requests.values() + m_onceRequests.keys();
        m_requests.clear();
        m_onceRequests.clear();
        m_receivers.clear();
        // Taking the pool out under the lock makes the shutdown final: a second call, such as the
        // destructor's, finds null and returns, and later requests get -1.
        std::swap(pool, m_pool);
    }
    if (!pool)
        return;
    // Each request goes in its own thread; stopping the pool lets the
    // threads carry out the deletions before they end.
    for (KxHttpRequest *request : qAsConst(requests)) {
        QObject::disconnect(request, nullptr, this, nullptr);
        request->deleteLater();
    }
    pool->stop();
    delete pool;
}

int KxHttpMgr::request(const QString &url, IHttpReceive *receiver)
{
    return requestUrl(QUrl(url), receiver);
}

int KxHttpMgr::requestUrl(const QUrl &url, IHttpReceive *receiver)
{
    if (!receiver)
        return -1;
    KxHttpRequest *request = nullptr;
    {
        QMutexLocker locker(&m_lock);
        // An entry stays until shutdown(), so asking for the same URL again starts the same object
        // once more.
        request = m_requests.value(url);
        if (!request) {
            QThread *thread = m_pool ? m_pool->nextThread() : nullptr;
            if (!thread)
                return -1;
            request = new KxHttpRequest(url, thread);
            request->setInFlightLimitMs(m_inFlightLimitMs);
            connect(request, &KxHttpRequest::sigResponse, this, &KxHttpMgr::slotResponse,
                    Qt::DirectConnection);
            connect(request, &KxHttpRequest::sigFailed, this, &KxHttpMgr::slotFailed, Qt::DirectConnection);
            m_requests.insert(url, request);
        }
        // Entered before start(), which may answer before it returns, and after the pool check, so
        // a call that gave -1 leaves no receiver waiting. A receiver that asks twice before the
        // answer is listed, and called, twice.
        m_receivers[url].append(receiver);
    }
    // Outside the lock: a fresh body is delivered from here at once.
    request->start();
    return 0;
}

int KxHttpMgr::requestOnce(const QUrl &url, IHttpReceive *receiver)
{
    if (!receiver)
        return -1;
    QMutexLocker locker(&m_lock);
    QThread *thread = m_pool ? m_pool->nextThread() : nullptr;
    if (!thread)
        return -1;
    auto *request = new KxHttpRequest(url, thread);
    request->setInFlightLimitMs(m_inFlightLimitMs);
    // The request itself is captured as the key, since several single requests may run for the
    // same URL.
    connect(
        request, &KxHttpRequest::sigResponse, this,
        [this, request](QUrl answered, QByteArray body) { onceAnswered(request, answered, &body, 0); },
        Qt::DirectConnection);
    connect(
        request, &KxHttpRequest::sigFailed, this,
        [this, request](QUrl answered, int error) { onceAnswered(request, answered, nullptr, error); },
        Qt::DirectConnection);
    m_onceRequests.insert(request, receiver);
    // onceAnswered() takes the lock itself and may run inside start(), so the lock has to be free
    // by then.
    locker.unlock();
    request->start();
    return 0;
}

void KxHttpMgr::setInFlightLimitMs(int ms)
{
    QMutexLocker locker(&m_lock);
    // Counts for requests created from now on; the request kept for a known URL stays with the
    // limit it was given.
    m_inFlightLimitMs = ms;
}

QString KxHttpMgr::decodeBody(const QByteArray &body)
{
    // UTF-8 is tried first and GBK is the fallback; a plain ASCII body reads the same either way.
    return utils::isUtf8(body) ? QString::fromUtf8(body) : utils::fromGbk(body);
}

QList<IHttpReceive *> KxHttpMgr::takeReceivers(const QUrl &url)
{
    QMutexLocker locker(&m_lock);
    // Fetched and removed in one step, so two answers for a URL cannot both reach the same entry.
    return m_receivers.take(url);
}

void KxHttpMgr::slotResponse(QUrl url, QByteArray body)
{
    // Called without the lock, so that a receiver may ask again at once.
    const QList<IHttpReceive *> receivers = takeReceivers(url);
    if (receivers.isEmpty())
        return;
    const QString text = decodeBody(body);
    for (IHttpReceive *receiver : receivers)
        receiver->recvHttpData(url, text);
}

void KxHttpMgr::slotFailed(QUrl url, int error)
{
    // The loop runs over a list already taken out of the map, so a receiver that asks again from
    // its callback joins a new list and not this one.
    for (IHttpReceive *receiver : takeReceivers(url))
        receiver->recvHttpError(url, error);
}

void KxHttpMgr::onceAnswered(KxHttpRequest *request, const QUrl &url, const QByteArray *body, int error)
{
    IHttpReceive *receiver = nullptr;
    {
        QMutexLocker locker(&m_lock);
        // The first answer takes the entry. A further signal, or one after shutdown(), finds null
        // and returns without calling the receiver or deleting the request again.
        receiver = m_onceRequests.take(request);
    }
    if (!receiver)
        return;
    if (body)
        receiver->recvHttpData(url, decodeBody(*body));
    else
        receiver->recvHttpError(url, error);
    // In its own thread, once the answer that reached us here has unwound.
    request->deleteLater();
}

} // namespace manager
} // namespace ui
