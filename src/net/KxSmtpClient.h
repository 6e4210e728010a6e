#pragma once

#include <initializer_list>

#include <QAtomicInt>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include "kxlib/KxExport.h"
#include "net/SmtpText.h"

class QSslSocket;
class QThread;

namespace client2 {
namespace net {

// Sends mail through one SMTP server with AUTH LOGIN. The constructor opens
// and authenticates the connection once, with blocking calls in the
// constructing thread; each sendMail then runs one MAIL FROM / RCPT TO / DATA
// transaction in the client's thread and reports the outcome by signal.
//
// When the server offers STARTTLS the dialogue is encrypted before the login,
// and the server's certificate must verify for the host name; a server that
// offers no TLS gets the plain dialogue, which is logged (never the
// credentials).
class KXNET_EXPORT KxSmtpClient : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        // Each wait: the connection, the TLS handshake, one complete reply.
        int timeoutMs = 5000;
        // Trusted beside the system's certificate authorities.
        QList<QSslCertificate> caCertificates;
    };

    KxSmtpClient(int clientId, QString host, int port, QString senderName, QString userName, QString password,
                 QThread *thread, QObject *parent = nullptr);
    KxSmtpClient(int clientId, QString host, int port, QString senderName, QString userName, QString password,
                 const Settings &settings, QThread *thread, QObject *parent = nullptr);
    ~KxSmtpClient() override;

    // Callable from any thread; the result comes as sigSendResult.
    void sendMail(int mailId, QString to, QString subject, QString body);

    bool isLoggedOn() const;
    // Logged on over an encrypted connection.
    bool isEncrypted() const;

signals:
    void sigSendMail(int mailId, QString to, QString subject, QString body);
    void sigSendResult(int clientId, int mailId, bool success);

public slots:
    void slotSendMail(int mailId, QString to, QString subject, QString body);

protected:
    bool connectToHost();
    bool isHostReady();
    bool authLogon();
    bool trySendMail(int mailId, QString to, QString subject, QString body);
    bool doSendMail();
    // Writes the command and its line end and returns the complete reply's
    // lines, each with its code and "\n"; empty when none came in time.
    QString sendResponse(const QString &command);

private:
    bool logon();
    bool startTls();
    // Writes the bytes and waits for the complete reply.
    SmtpReply exchange(const QByteArray &bytes);
    SmtpReply readReply();
    // One step of the dialogue: true when its reply carries an accepted code.
    bool step(const char *name, const QByteArray &bytes, std::initializer_list<int> accepted,
              SmtpReply *reply = nullptr);
    void resetTransaction();
    void dropConnection();
    void logStep(const char *text) const;

    qint32 m_clientId;
    QString m_host;
    qint32 m_port;
    QString m_senderName;
    QString m_userName;
    QString m_password;
    QSslSocket *m_socket;
    QAtomicInt m_loggedOn;
    QAtomicInt m_busy;
    qint32 m_mailId = -1;
    QString m_to;
    QString m_subject;
    QString m_body;
    Settings m_settings;
    QByteArray m_received;
    bool m_encrypted = false;
};

} // namespace net
} // namespace client2
