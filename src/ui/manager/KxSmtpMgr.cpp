/*
 * Sends each mail through a client that belongs to its account, on a pool thread chosen when the
 * account is first used. sendMail finds or creates the account, stores the receiver under a new
 * request id and queues the work to the account's context object. sendInThread then makes a client
 * if there is no usable one and sends, and the outcome comes back through slotSendResult, which
 * finds the receiver by id. m_lock is released before a client logs on or a receiver is called.
 * shutdown lets the threads work off their queues, stops them and only then frees the accounts.
 */
#include "ui/manager/KxSmtpMgr.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include "kxlib/KxThreadPool.h"
#include "net/KxSmtpClient.h"
#include "ui/manager/ISmtpReceive.h"

namespace ui {
namespace manager {

using client2::net::KxSmtpClient;

// One sending account at one server, and the thread its client works in.
struct KxSmtpMgr::Account
{
    int32_t clientId = 0;
    QString host;
    int32_t port = 0;
    QString senderName;
    QString senderAddress;
    QString password;
    // Lives in the account's thread; the mails are carried out there.
    QObject *context = nullptr;
    // Null until the account's first mail is carried out, and again after shutdown has deleted the
    // client.
    KxSmtpClient *client = nullptr;
};

KxSmtpMgr::KxSmtpMgr(QObject *parent)
    : QObject(parent)
    , m_pool(new client2::kxlib::KxThreadPool)
    , m_timeoutMs(kDefaultTimeoutMs)
    , m_clientsMade(0)
    , m_closing(false)
{
    m_pool->setThreadCount(kThreadCount);
    m_pool->start();
}

KxSmtpMgr::~KxSmtpMgr()
{
    // Does nothing if shutdown has already run, because the pool pointer is null by then.
    shutdown();
}

void KxSmtpMgr::shutdown()
{
    if (!m_pool)
        return;
    // Mails still waiting in the threads report failure instead of sending.
    m_closing = true;
    // Copied so that m_lock is free during the blocking calls below: each of them takes the lock
    // in the pool thread, and holding it here would deadlock.
    QVector<Account *> accounts;
    {
        QMutexLocker locker(&m_lock);
        accounts = m_clientList;
    }
    // Each client goes in its own thread, after the mails queued before.
    for (Account *account : qAsConst(accounts)) {
        // The call waits for the account's thread, so shutdown must not itself run in one of the
        // pool's threads, for example from a receiver's callback.
        QMetaObject::invokeMethod(
            account->context,
            [this, account] {
                QMutexLocker locker(&m_lock);
                delete account->client;
                account->client = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    m_pool->stop();
    delete m_pool;
    m_pool = nullptr;
    {
        QMutexLocker locker(&m_lock);
        m_clientList.clear();
        m_clientsByKey.clear();
    }
    // The context objects belong to the pool's threads and queued mails point to the accounts, so
    // both go only after the threads have stopped.
    for (Account *account : qAsConst(accounts)) {
        delete account->context;
        delete account;
    }
}

int32_t KxSmtpMgr::sendMail(const QString &host, int32_t port, const QString &senderName,
                            const QString &senderAddress, const QString &password, const QString &to,
                            const QString &subject, const QString &body, ISmtpReceive *receiver)
{
    if (!receiver || m_closing)
        return -1;
    // Name and password are not part of the key: a later mail that differs only in these finds the
    // existing account.
    const QString key = host + QLatin1Char('|') + QString::number(port) + QLatin1Char('|') + senderAddress;
    QThread *thread = m_pool ? m_pool->nextThread() : nullptr;
    Account *account = nullptr;
    int32_t requestId = -1;
    {
        QMutexLocker locker(&m_lock);
        account = m_clientsByKey.value(key);
        if (!account) {
            if (!thread)
                return -1;
            account = new Account;
            account->clientId = m_clientList.size();
            account->host = host;
            account->port = port;
            account->senderName = senderName;
            account->senderAddress = senderAddress;
            account->password = password;
            account->context = new QObject;
            // Whatever is invoked on the context now runs in that thread. It has no parent, as Qt
            // does not move an object that has one.
            account->context->moveToThread(thread);
            m_clientsByKey.insert(key, account);
            m_clientList.append(account);
        }
        // The id is the receiver's index, so size and append must stay under one lock and entries
        // must not be removed: the third mail accepted gets id 2 and is answered through
        // m_receivers.at(2).
        requestId = m_receivers.size();
        m_receivers.append(receiver);
    }
    // The texts are captured by value, since the caller's strings may be gone when the mail's turn
    // comes.
    QMetaObject::invokeMethod(
        account->context,
        [this, account, requestId, to, subject, body] {
            sendInThread(account, requestId, to, subject, body);
        },
        Qt::QueuedConnection);
    return requestId;
}

void KxSmtpMgr::sendInThread(Account *account, int32_t requestId, const QString &to, const QString &subject,
                             const QString &body)
{
    if (m_closing) {
        slotSendResult(account->clientId, requestId, false);
        return;
    }
    // Only this thread changes the account's client.
    KxSmtpClient *client = account->client;
    if (!client || !client->isLoggedOn()) {
        KxSmtpClient::Settings settings;
        {
            // Held only to copy the timeout and count. The logon below can wait for seconds, and
            // under the lock it would stall sendMail and the other accounts.
            QMutexLocker locker(&m_lock);
            settings.timeoutMs = m_timeoutMs;
            ++m_clientsMade;
        }
        // Logs on here, with blocking waits: in this thread, not the GUI's.
        auto *fresh
            = new KxSmtpClient(account->clientId, account->host, account->port, account->senderName,
                               account->senderAddress, account->password, settings, QThread::currentThread());
        // Direct, so the result is handled at once in the client's thread rather than waiting for
        // the event loop of the manager's thread.
        connect(fresh, &KxSmtpClient::sigSendResult, this, &KxSmtpMgr::slotSendResult, Qt::DirectConnection);
        {
            QMutexLocker locker(&m_lock);
            delete client;
            account->client = fresh;
        }
        client = fresh;
    }
    // The client lives in this thread: the mail is sent before this returns.
    client->sendMail(requestId, to, subject, body);
}

void KxSmtpMgr::slotSendResult(int, int requestId, bool ok)
{
    ISmtpReceive *receiver = nullptr;
    {
        QMutexLocker locker(&m_lock);
        if (requestId >= 0 && requestId < m_receivers.size())
            receiver = m_receivers.at(requestId);
    }
    // Called without the lock, which is not recursive: a receiver may send its next mail from
    // inside this call.
    if (receiver)
        receiver->recvSmtpResult(requestId, ok);
}

void KxSmtpMgr::setTimeoutMs(int ms)
{
    QMutexLocker locker(&m_lock);
    m_timeoutMs = ms;
}

int KxSmtpMgr::clientsMade() const
{
    QMutexLocker locker(&m_lock);
    return m_clientsMade;
}

} // namespace manager
} // namespace ui
