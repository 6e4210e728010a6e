#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QUrl>

#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/ServiceLinks.h"

namespace ui {
namespace manager {

class ISmsReceive;
class KxConfigGlobal;

// Sends a text message to a mobile number through the outside SMS gateway,
// one HTTP GET per message, and tells the sender whether the gateway
// accepted it. Every message is a request of its own: two equal messages
// are two GETs, and neither is ever answered from memory.
class KxSmsMgr : public KxHttpMgr
{
    Q_OBJECT

public:
    // Where the gateway is and the account's credentials: the section "sms"
    // of client.ini (host, dir, https, regcode, pwd, key); the account's own
    // values serve where the file names none. Without a host nothing is sent.
    struct Gateway
    {
        QString host; // with ":port" when not the scheme's
        QString directory;
        bool https = false;
        QString regcode;
        QString password;
        QString key;

        static Gateway fromSettings(const KxConfigGlobal *settings);
    };

    explicit KxSmsMgr(ServiceLinks links = ServiceLinks::fromManager(), QObject *parent = nullptr);
    ~KxSmsMgr() override;

    // 0 when the message is on its way, -1 when it is not sent: no receiver,
    // no gateway configured, or a text the gateway's code page cannot carry.
    int sendSms(const QString &phone, const QString &text, ISmsReceive *receiver);

    // The gateway request; invalid when the text cannot be carried.
    static QUrl buildGatewayUrl(const Gateway &gateway, const QString &phone, const QString &text);
    // Only an explicit numeric result 0 between the markers is acceptance.
    static bool isAccepted(const QString &reply);

private:
    class SmsSend;
    void finish(SmsSend *send, bool accepted);

    ServiceLinks m_links;
    QMutex m_sendLock;
    QSet<SmsSend *> m_sends;
};

} // namespace manager
} // namespace ui
