/*
 * Sends mails over one SMTP session that the constructor opens and logs in, encrypted when the
 * server offers STARTTLS. sendMail only emits a signal; slotSendMail then runs the dialogue in the
 * object's thread and reports through sigSendResult. Commands go out strictly one at a time: step
 * sends one, and readReply collects its answer in m_received. When no complete reply arrives in
 * time, the connection is dropped and m_loggedOn cleared, and as nothing logs on again, later
 * mails fail at once.
 */
#include "net/KxSmtpClient.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>

#include "kxlib/GbkCodec.h"
#include "kxlib/LogWriter.h"

namespace client2 {
namespace net {

namespace {

bool accepts(const SmtpReply &reply, std::initializer_list<int> codes)
{
    if (!reply.complete)
        return false;
    for (const int code : codes) {
        if (reply.code == code)
            return true;
    }
    return false;
}

bool offersStartTls(const SmtpReply &ehlo)
{
    // The first line greets; each later one names an extension.
    for (int i = 1; i < ehlo.lines.size(); ++i) {
        // Only the first word counts, in any case: "SIZE 1000" gives SIZE, "starttls" gives
        // STARTTLS.
        const QByteArray keyword = ehlo.lines[i].trimmed().split(' ').value(0).toUpper();
        if (keyword == "STARTTLS")
            return true;
    }
    return false;
}

QByteArray line(const QByteArray &command)
{
    return command + "\r\n";
}

// Credentials are sent in the system code page, base64-encoded.
QByteArray base64Line(const QString &text)
{
    // Base64 text has no line breaks, so one inside the password cannot split the command.
    return line(utils::toGbk(text).toBase64());
}

} // namespace

KxSmtpClient::KxSmtpClient(int clientId, QString host, int port, QString senderName, QString userName,
                           QString password, QThread *thread, QObject *parent)
    : KxSmtpClient(clientId, std::move(host), port, std::move(senderName), std::move(userName),
                   std::move(password), Settings(), thread, parent)
{
}

// Blocks the constructing thread through connect, handshake and login, each wait lasting up to the
// configured timeout. Failure shows only in isLoggedOn and the log.
KxSmtpClient::KxSmtpClient(int clientId, QString host, int port, QString senderName, QString userName,
                           QString password, const Settings &settings, QThread *thread, QObject *parent)
    : QObject(parent)
    , m_clientId(clientId)
    , m_host(std::move(host))
    , m_port(port)
    , m_senderName(std::move(senderName))
    , m_userName(std::move(userName))
    , m_password(std::move(password))
    , m_socket(new QSslSocket(this))
    , m_loggedOn(0)
    , m_busy(0)
    , m_settings(settings)
{
    if (logon())
        m_loggedOn.storeRelease(1);
    QObject::connect(this, &KxSmtpClient::sigSendMail, this, &KxSmtpClient::slotSendMail);
    // The move comes after the logon, since a socket may only be used in the thread it lives in;
    // as a child it moves along. Qt cannot move an object that has a parent, so thread and parent
    // exclude each other.
    if (thread)
        moveToThread(thread);
}

KxSmtpClient::~KxSmtpClient()
{
    if (m_socket && m_loggedOn.testAndSetOrdered(1, 0))
        m_socket->close();
}

void KxSmtpClient::sendMail(int mailId, QString to, QString subject, QString body)
{
    emit sigSendMail(mailId, to, subject, body);
}

bool KxSmtpClient::isLoggedOn() const
{
    return m_loggedOn.loadAcquire() == 1;
}

bool KxSmtpClient::isEncrypted() const
{
    // m_encrypted stays set after a drop, so the logon state has to be tested with it.
    return isLoggedOn() && m_encrypted;
}

void KxSmtpClient::slotSendMail(int mailId, QString to, QString subject, QString body)
{
    const bool result = trySendMail(mailId, to, subject, body);
    m_busy.storeRelease(0);
    m_mailId = -1;
    m_to.clear();
    m_subject.clear();
    m_body.clear();
    emit sigSendResult(m_clientId, mailId, result);
}

void KxSmtpClient::logStep(const char *text) const
{
    kxlib::kStdFileLog.info(boost::format("SMTP client %1% (%2%:%3%): %4%") % m_clientId
                            % m_host.toStdString() % m_port % text);
}

bool KxSmtpClient::logon()
{
    // The user name is the HELO argument and the envelope sender.
    if (!isSafeMailAddress(m_userName)) {
        logStep("user name refused: it holds a line break, an angle bracket or nothing");
        return false;
    }
    if (!connectToHost())
        return false;
    if (!authLogon()) {
        dropConnection();
        return false;
    }
    return true;
}

bool KxSmtpClient::connectToHost()
{
    if (!m_socket)
        return false;
    // startTls repeats this fallback, because the certificate is checked against the name
    // connected to.
    const QString host = m_host.isEmpty() ? QStringLiteral("localhost") : m_host;
    m_socket->connectToHost(host, quint16(m_port), QIODevice::ReadWrite);
    if (!m_socket->waitForConnected(m_settings.timeoutMs)) {
        logStep("cannot connect");
        return false;
    }
    // The greeting must be read before the first command, or it would be taken for the EHLO reply.
    if (!isHostReady()) {
        logStep("no greeting with code 220");
        dropConnection();
        return false;
    }
    return true;
}

bool KxSmtpClient::isHostReady()
{
    return accepts(readReply(), {220});
}

bool KxSmtpClient::authLogon()
{
    const QByteArray hello = utils::toGbk(m_userName);
    SmtpReply ehlo;
    bool tlsOffered = false;
    if (step("EHLO", line("EHLO " + hello), {250}, &ehlo)) {
        tlsOffered = offersStartTls(ehlo);
    } else {
        // A server without the extended dialogue refuses EHLO but stays in step.
        if (!ehlo.complete || !step("HELO", line("HELO " + hello), {250}))
            return false;
    }
    // Once STARTTLS is offered, a failed handshake ends the logon; it does not fall back to
    // sending the password unencrypted.
    if (tlsOffered) {
        if (!startTls())
            return false;
        if (!step("EHLO after STARTTLS", line("EHLO " + hello), {250}))
            return false;
    } else {
        logStep("the server offers no STARTTLS; the login goes unencrypted");
    }
    // 334 asks for the next item and 235 confirms the login. The chain stops at the first refusal,
    // so a rejected user name keeps the password from being sent.
    return step("AUTH LOGIN", line("AUTH LOGIN"), {334}) && step("user name", base64Line(m_userName), {334})
        && step("password", base64Line(m_password), {235});
}

bool KxSmtpClient::startTls()
{
    if (!step("STARTTLS", line("STARTTLS"), {220}))
        return false;
    // Bytes that came with the plain reply would be read as if they had come
    // encrypted.
    if (!m_received.isEmpty() || m_socket->bytesAvailable() > 0) {
        logStep("bytes behind the STARTTLS reply; giving up");
        return false;
    }
    // The authorities, verify mode and peer name must be in place before startClientEncryption.
    // Certificate errors are not ignored here, so one of them makes the wait below fail.
    QSslConfiguration configuration = m_socket->sslConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    authorities += m_settings.caCertificates;
    configuration.setCaCertificates(authorities);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(configuration);
    m_socket->setPeerVerifyName(m_host.isEmpty() ? QStringLiteral("localhost") : m_host);
    m_socket->startClientEncryption();
    if (!m_socket->waitForEncrypted(m_settings.timeoutMs)) {
        QString reasons;
        for (const QSslError &error : m_socket->sslHandshakeErrors())
            reasons += QStringLiteral(" ") + error.errorString() + QStringLiteral(";");
        kxlib::kStdFileLog.info(boost::format("SMTP client %1% (%2%:%3%): TLS handshake failed:%4%")
                                % m_clientId % m_host.toStdString() % m_port % reasons.toStdString());
        return false;
    }
    m_encrypted = true;
    return true;
}

// Rebuilds the reply as text, with a hyphen after the code on all but the last line: code 250 with
// lines a and b gives "250-a" and "250 b". Without a complete reply the string is null.
QString KxSmtpClient::sendResponse(const QString &command)
{
    const SmtpReply reply = exchange(line(utils::toGbk(command)));
    if (!reply.complete)
        return QString();
    QString text;
    for (int i = 0; i < reply.lines.size(); ++i) {
        const char separator = i + 1 < reply.lines.size() ? '-' : ' ';
        text += QStringLiteral("%1%2%3\n")
                    .arg(reply.code)
                    .arg(QLatin1Char(separator))
                    .arg(QString::fromLatin1(reply.lines[i]));
    }
    return text;
}

SmtpReply KxSmtpClient::exchange(const QByteArray &bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return SmtpReply();
    m_socket->write(bytes);
    m_socket->flush();
    return readReply();
}

SmtpReply KxSmtpClient::readReply()
{
    // The clock covers the whole reply, not each read: with a timeout of 10000 ms and 4000 gone,
    // the next wait lasts at most 6000.
    QElapsedTimer clock;
    clock.start();
    while (true) {
        m_received += m_socket->readAll();
        const SmtpReply reply = parseSmtpReply(m_received);
        if (reply.complete) {
            m_received.remove(0, reply.length);
            return reply;
        }
        const qint64 left = m_settings.timeoutMs - clock.elapsed();
        // left must be tested before waiting, because a wait of -1 means no time limit in Qt. The
        // size limit stops a server that keeps sending without ending its reply.
        if (m_received.size() > kMaxSmtpReplyBytes || left <= 0 || !m_socket->waitForReadyRead(int(left))) {
            // Whatever comes later would be taken for the next step's reply.
            dropConnection();
            return SmtpReply();
        }
    }
}

bool KxSmtpClient::step(const char *name, const QByteArray &bytes, std::initializer_list<int> accepted,
                        SmtpReply *reply)
{
    const SmtpReply answer = exchange(bytes);
    // Filled on refusal too: authLogon uses it to tell a refused EHLO, after which HELO is worth
    // trying, from a reply that never came.
    if (reply)
        *reply = answer;
    if (accepts(answer, accepted))
        return true;
    if (answer.complete)
        kxlib::kStdFileLog.info(boost::format("SMTP client %1% (%2%:%3%): %4% refused with %5%") % m_clientId
                                % m_host.toStdString() % m_port % name % answer.code);
    else
        kxlib::kStdFileLog.info(boost::format("SMTP client %1% (%2%:%3%): %4% got no complete reply")
                                % m_clientId % m_host.toStdString() % m_port % name);
    return false;
}

void KxSmtpClient::dropConnection()
{
    m_loggedOn.storeRelease(0);
    m_received.clear();
    if (m_socket)
        m_socket->abort();
}

bool KxSmtpClient::trySendMail(int mailId, QString to, QString subject, QString body)
{
    // Claims the client by turning m_busy from 0 to 1 in one atomic step; slotSendMail releases it
    // after the mail, whatever the result.
    if (m_loggedOn.loadAcquire() != 1 || !m_busy.testAndSetOrdered(0, 1))
        return false;
    m_mailId = mailId;
    m_to = std::move(to);
    m_subject = std::move(subject);
    m_body = std::move(body);
    return doSendMail();
}

void KxSmtpClient::resetTransaction()
{
    // Without it the next MAIL FROM would be refused as nested.
    if (m_loggedOn.loadAcquire() == 1)
        step("RSET", line("RSET"), {250});
}

// The texts are checked before the first command, so a refusal leaves no transaction to reset. The
// body is not checked, as it goes into the data block, where line breaks are normal.
bool KxSmtpClient::doSendMail()
{
    // Whatever goes into a command or a header line must stay on its line.
    const char *refusal = nullptr;
    if (!isSafeMailAddress(m_to))
        refusal = "recipient refused: it holds a line break, an angle bracket or nothing";
    else if (hasLineBreak(m_subject))
        refusal = "subject refused: it holds a line break";
    else if (hasLineBreak(m_senderName))
        refusal = "sender name refused: it holds a line break";
    if (refusal) {
        kxlib::kStdFileLog.info(boost::format("SMTP client %1% mail %2%: %3%") % m_clientId % m_mailId
                                % refusal);
        return false;
    }

    // A refused MAIL FROM opens no transaction, so no RSET is needed.
    if (!step("MAIL FROM", line("MAIL FROM:<" + utils::toGbk(m_userName) + ">"), {250}))
        return false;
    // 251 also accepts: the server will forward the mail. DATA is sent only once the recipient is
    // accepted.
    if (!step("RCPT TO", line("RCPT TO:<" + utils::toGbk(m_to) + ">"), {250, 251})
        || !step("DATA", line("DATA"), {354})) {
        resetTransaction();
        return false;
    }
    const QString message = mailMessage(m_senderName, m_userName, m_to, m_subject, m_body);
    if (!step("end of data", smtpDataBytes(message), {250})) {
        resetTransaction();
        return false;
    }
    return true;
}

} // namespace net
} // namespace client2
