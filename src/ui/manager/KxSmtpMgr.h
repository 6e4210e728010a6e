#pragma once

#include <atomic>
#include <cstdint>

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

namespace client2 {
namespace kxlib {
class KxThreadPool;
}
} // namespace client2

namespace ui {
namespace manager {

class ISmtpReceive;

// The GUI program's service for sending mail. One SMTP client per server,
// port and sender address, each made and run in a thread of the manager's
// own pool, so that the SMTP dialogue never holds up the GUI; every mail is
// numbered and its result goes to the receiver given with it.
class KxSmtpMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr int kThreadCount = 4;
    // Each wait of the dialogue: the connection, the TLS handshake, a reply.
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit KxSmtpMgr(QObject *parent = nullptr);
    ~KxSmtpMgr() override;

    // Ends the clients in their threads and stops the threads; later mails
    // are not accepted. The Manager calls it when the program ends.
    void shutdown();

    // The mail's request id (0, 1, ... in the order mails are accepted), or
    // -1 when it is not accepted (no receiver). The receiver must outlive
    // the result. A client made for the host, port and sender address
    // serves every later mail of theirs with the name and password it was
    // made with; one that could not log on, or lost its login, is made anew
    // for the next mail.
    int32_t sendMail(const QString &host, int32_t port, const QString &senderName,
                     const QString &senderAddress, const QString &password, const QString &to,
                     const QString &subject, const QString &body, ISmtpReceive *receiver);

    // For clients made from now on.
    void setTimeoutMs(int ms);
    // Clients made so far, replacements included.
    int clientsMade() const;

public slots:
    // From every client, directly, on the client's thread.
    void slotSendResult(int clientId, int requestId, bool ok);

private:
    struct Account;
    // Runs in the account's thread.
    void sendInThread(Account *account, int32_t requestId, const QString &to, const QString &subject,
                      const QString &body);

    client2::kxlib::KxThreadPool *m_pool;
    // Guards the tables, which the GUI thread fills and the pool threads
    // read, and each account's client pointer.
    mutable QMutex m_lock;
    QMap<QString, Account *> m_clientsByKey;
    QVector<Account *> m_clientList;
    QVector<ISmtpReceive *> m_receivers;
    int m_timeoutMs;
    int m_clientsMade;
    std::atomic<bool> m_closing;
};

} // namespace manager
} // namespace ui
