/*
 * Turns each text message into one GET and reads the gateway's reply as accepted or refused.
 * sendSms takes the settings, builds the URL and registers a SmsSend, which receives the answer to
 * its own request, passes the verdict to the caller's receiver and has finish delete it. The set
 * of pending sends is changed only under m_sendLock, since sending and answering may meet. The
 * destructor stops the requests before it deletes what is left in the set.
 */
#include "ui/manager/KxSmsMgr.h"

#include <QMutexLocker>

#include "kxlib/LogWriter.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/GeneralUtils.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/ISmsReceive.h"
#include "ui/manager/KxConfigGlobal.h"

namespace ui {
namespace manager {

using client2::kxlib::kStdFileLog;

namespace {

const char kSection[] = "sms";
// The markers are matched character for character: a reply with white space between the two tags
// counts as refused.
const char kResultOpen[] = "<response><result>";
const char kResultClose[] = "</result></response>";
// The code page the gateway reads message texts in.
const char kTextCodec[] = "GB2312";

// The account's own values, kept for installations whose client.ini names
// none.
const char kDefaultDirectory[] = "sms";
const char kDefaultRegcode[] = "QWPN-TRV-3728-KLMDSA";
const char kDefaultPassword[] = "5fadb65ad87545980b528689916850f2";
const char kDefaultKey[] = "7be1f09c3d4a6285e0b9c71f4d2a8e63";

// A null settings object and a value of nothing but spaces both count as not set and give the
// fallback.
QString setting(const KxConfigGlobal *settings, const char *key, const char *fallback)
{
    const QString value
        = settings ? settings->getValue(QLatin1String(kSection), QLatin1String(key)).trimmed() : QString();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// Every value is encoded whole, so that no character of it can end the item
// or start another.
QByteArray item(const char *key, const QString &value)
{
    return QByteArray(key) + '=' + utils::percentEncode(value, "UTF-8");
}

} // namespace

// One message on its way: the receiver of its own GET.
class KxSmsMgr::SmsSend final : public IHttpReceive
{
public:
    SmsSend(KxSmsMgr *owner, ISmsReceive *receiver)
        : m_owner(owner)
        , m_receiver(receiver)
    {
    }

    void recvHttpData(QUrl url, QString body) override { answer(url, isAccepted(body)); }
    void recvHttpError(QUrl url, int) override { answer(url, false); }

private:
    void answer(const QUrl &url, bool accepted)
    {
        m_receiver->recvSmsResult(url, accepted);
        // This has to stay the last statement: finish deletes the object whose method is running,
        // so no member may be used after it.
        m_owner->finish(this, accepted);
    }

    KxSmsMgr *m_owner;
    ISmsReceive *m_receiver;
};

KxSmsMgr::Gateway KxSmsMgr::Gateway::fromSettings(const KxConfigGlobal *settings)
{
    Gateway gateway;
    gateway.host = setting(settings, "host", "");
    gateway.directory = setting(settings, "dir", kDefaultDirectory);
    // toInt gives 0 for what is not a number, so "1" selects https while "true" leaves plain http.
    gateway.https = setting(settings, "https", "0").toInt() != 0;
    gateway.regcode = setting(settings, "regcode", kDefaultRegcode);
    gateway.password = setting(settings, "pwd", kDefaultPassword);
    gateway.key = setting(settings, "key", kDefaultKey);
    return gateway;
}

KxSmsMgr::KxSmsMgr(ServiceLinks links, QObject *parent)
    : KxHttpMgr(parent)
    , m_links(std::move(links))
{
}

KxSmsMgr::~KxSmsMgr()
{
    // No answer can reach a message once the pool has stopped.
    shutdown();
    QMutexLocker locker(&m_sendLock);
    // These sends got no answer; they are deleted without a word to their receivers.
    qDeleteAll(m_sends);
    m_sends.clear();
}

int KxSmsMgr::sendSms(const QString &phone, const QString &text, ISmsReceive *receiver)
{
    // SmsSend calls the receiver unchecked, so null is turned away before anything is made.
    if (!receiver)
        return -1;
    ConfigRegistry *registry = m_links.registry();
    const Gateway gateway = Gateway::fromSettings(registry ? registry->global() : nullptr);
    if (gateway.host.isEmpty()) {
        kStdFileLog.info(boost::format("Text message not sent: no SMS gateway in client.ini"));
        return -1;
    }
    const QUrl url = buildGatewayUrl(gateway, phone, text);
    if (!url.isValid()) {
        // Sending what is left of the text would report a message accepted
        // that the phone never shows.
        kStdFileLog.info(
            boost::format("Text message not sent: its text or the gateway's address is unusable"));
        return -1;
    }
    auto *send = new SmsSend(this, receiver);
    {
        QMutexLocker locker(&m_sendLock);
        // Registered before the request starts: finish deletes only what it finds in the set, so
        // an answer that came before the insertion would leave the send there for good.
        m_sends.insert(send);
    }
    if (requestOnce(url, send) != 0) {
        QMutexLocker locker(&m_sendLock);
        m_sends.remove(send);
        delete send;
        return -1;
    }
    // The answer may already have deleted the send by now, so it must not be touched after a
    // successful request.
    return 0;
}

void KxSmsMgr::finish(SmsSend *send, bool accepted)
{
    kStdFileLog.info(boost::format("Text message %1% by the gateway") % (accepted ? "accepted" : "refused"));
    QMutexLocker locker(&m_sendLock);
    if (m_sends.remove(send))
        delete send;
}

QUrl KxSmsMgr::buildGatewayUrl(const Gateway &gateway, const QString &phone, const QString &text)
{
    const QByteArray content = utils::percentEncode(text, kTextCodec);
    // An empty result from a text that was not empty means the encoding failed; an empty text
    // itself passes.
    if (content.isEmpty() && !text.isEmpty())
        return QUrl();
    QByteArray query;
    query += item("regcode", gateway.regcode);
    query += '&' + item("pwd", gateway.password);
    query += '&' + item("phone", phone);
    // Already encoded in the gateway's code page, so it bypasses item, which would encode the
    // percent signs again. A character such as 中 travels as %D6%D0 here, not as its three UTF-8
    // bytes.
    query += "&CONTNET=" + content;
    query += "&extnum=null&level=1&schtime=null&reportflag=1&url=null&smstype=0";
    query += '&' + item("key", gateway.key);

    QUrl url;
    url.setScheme(gateway.https ? QStringLiteral("https") : QStringLiteral("http"));
    url.setAuthority(gateway.host);
    url.setPath(QLatin1Char('/') + gateway.directory + QLatin1String("/sendSMS.jsp"));
    // The query is already encoded. Strict mode makes a malformed one an invalid URL, which
    // sendSms refuses, where the tolerant mode would quietly repair it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

bool KxSmsMgr::isAccepted(const QString &reply)
{
    const int open = reply.indexOf(QLatin1String(kResultOpen));
    if (open < 0)
        return false;
    // sizeof counts the terminating zero, hence the 1 taken off: with the marker at 0, the result
    // starts at 18.
    const int start = open + int(sizeof(kResultOpen)) - 1;
    const int close = reply.indexOf(QLatin1String(kResultClose), start);
    if (close < 0)
        return false;
    bool number = false;
    const int code = reply.mid(start, close - start).toInt(&number);
    // toInt also returns 0 when it fails, so the flag is what tells an empty or wordy result from
    // a real 0.
    return number && code == 0;
}

} // namespace manager
} // namespace ui
