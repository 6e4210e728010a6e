#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QMetaType>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>

#include "cipher/KxCrypt.h"
#include "protocol/broker/UserInfo.h"
#include "kxlib/KxExport.h"
#include "net/IKxNetManager.h"
#include "net/KxNetTiming.h"
#include "protocol/broker/KxPackage.h"

class QThread;

Q_DECLARE_METATYPE(boost::shared_ptr<::net::broker::KxPackage>)

namespace client2 {
namespace net {

class KxServiceConnection;
class KxTrafficWatch;

// Client of the broker (securities-trading) server. Requests are broker
// packages in frames of type 0x0027, enciphered with a session key that an
// RSA key exchange hands out; answers arrive as frames of type 0x103C and go
// to the owner through sigBrokerResponse. The owner decides the order:
// start, connect, sendNegotiate, wait for its answer, sendUserInfo, sendLogin,
// requests, sendLogout.
//
// The connection runs in the network thread, this object in the client
// thread; the senders run in the owner's thread.
class KXNET_EXPORT KxStockClient : public QObject, public IKxNetManager
{
    Q_OBJECT

public:
    using UserInfoPtr = boost::shared_ptr<control::stockcommander::UserInfo>;
    using KxPackagePtr = boost::shared_ptr<::net::broker::KxPackage>;

    // Held by the system for the terminal information.
    static const char *const kFallbackMacAddress;
    static const char *const kDiskSerial;

    KxStockClient(log4cxx::LoggerPtr logger, QObject *parent = nullptr);
    ~KxStockClient() override;

    // Intervals of the connection and the traffic report; taken by start.
    void setTiming(const KxNetTiming &timing);

    virtual void start(QThread *netThread, QThread *clientThread);
    virtual void stop();

    void connect(const QString &host, quint16 port);
    void disconnect();
    void setAutoReconnect(int seconds);
    void setProxy(const QNetworkProxy &proxy);

    void sendNegotiate(int userNumber);
    void sendUserInfo(UserInfoPtr user);
    void sendHeartBeat();
    void sendLogin(UserInfoPtr user, int requestId);
    void sendLogout(UserInfoPtr user, int requestId);
    void sendModifyPassword(UserInfoPtr user, unsigned char passwordKind, const std::string &password,
                            const std::string &newPassword, int requestId);

    void sendOrderConfirm(UserInfoPtr user, const std::string &code, double price, double amount,
                          unsigned char direction, unsigned char orderByte, int requestId,
                          unsigned char exchangeType);
    void sendOrderRemoval(UserInfoPtr user, const std::string &entrustNo, const std::string &code,
                          int requestId, unsigned char exchangeType);
    void sendQueryOrder(UserInfoPtr user, const std::string &code, const std::string &entrustNo,
                        unsigned char a, unsigned char b, unsigned char c, unsigned char d, int count,
                        const std::string &positionStr, int requestId, unsigned char exchangeType);
    void sendQueryTransaction(UserInfoPtr user, const std::string &code, unsigned char a, unsigned char b,
                              int count, const std::string &positionStr, int requestId,
                              unsigned char exchangeType);
    void sendQueryPosition(UserInfoPtr user, const std::string &code, unsigned char a, unsigned char b,
                           int count, const std::string &positionStr, int requestId,
                           unsigned char exchangeType);
    void sendQueryFund(UserInfoPtr user, int requestId);
    void sendQueryStockAccount(UserInfoPtr user, std::string code, int count, std::string positionStr,
                               unsigned char a, int requestId, unsigned char exchangeType);
    void sendQueryHistoryTransaction(UserInfoPtr user, const std::string &code, unsigned char a,
                                     unsigned char b, int count, const std::string &positionStr,
                                     int startDate, int endDate, int requestId, unsigned char exchangeType);
    void sendQueryHistoryOrder(UserInfoPtr user, std::string code, unsigned char a, unsigned char b,
                               unsigned char c, int count, const std::string &positionStr, int startDate,
                               int endDate, int requestId, unsigned char exchangeType);
    void sendBankQuery(UserInfoPtr user, int requestId);
    void sendQueryBank(UserInfoPtr user, int requestId);
    void sendFundTrans(UserInfoPtr user, std::string t8200, std::string t8000, unsigned char transferByte,
                       std::string bankNo, unsigned char transferByte2, double amount, int requestId);
    void sendQueryFundTrans(UserInfoPtr user, std::string t8000, int startDate, int endDate,
                            std::string bankNo, std::string entrustNo, unsigned char a, int count,
                            std::string positionStr, int requestId);
    void sendQueryBankAvailable(UserInfoPtr user, std::string t8200, std::string t8000,
                                unsigned char transferByte, std::string bankNo, std::string entrustNo,
                                int requestId);

    // Called by the connection in the network thread.
    void handleWrite(qint64 bytes) override;
    void handleRead(int bytes) override;
    void onPackageReceived(std::vector<quint8> &frame) override;

signals:
    // Declared for the owner's sake; this class never emits it.
    void sigKickout();
    void sigConnectionEstablish();
    void sigConnectionClose();
    void sigHappenError(QAbstractSocket::SocketError error);
    void sigPackageReceived(std::vector<quint8> frame);
    void sigBrokerResponse(boost::shared_ptr<::net::broker::KxPackage> package);

protected slots:
    void doPackageReceived(std::vector<quint8> frame);

private:
    void sendOrderMessage(KxPackagePtr package, int frameChecksum);
    void onBrokerResponse(KxPackagePtr package);
    std::string getLocalIP();
    bool isNeedReconnect(int returnCode);

    // A new package with the extension flag, command and request number.
    KxPackagePtr makeAccountRequest(int command, int requestId) const;
    // User number, account kind, account and the fourth text; the password
    // where the request carries it.
    void putAccountBlock(::net::broker::KxPackage &package, const UserInfoPtr &user, bool withPassword) const;

    KxServiceConnection *m_connection = nullptr;
    kxcipher::KxCrypt m_sessionCipher;
    KxTrafficWatch *m_trafficWatch = nullptr;
    log4cxx::LoggerPtr m_logger;
    QMutex m_lock {QMutex::Recursive};
    KxNetTiming m_timing;

    // Written in the client thread by a negotiate answer and read by the
    // senders in the owner's thread; the key pair is made in the owner's
    // thread and used up in the client thread. All three under m_sessionLock.
    QMutex m_sessionLock;
    std::string m_sessionKey;
    std::string m_sessionIv;
    EVP_PKEY *m_keyPair = nullptr;

    kxcipher::KxCrypt m_rsaCipher;
    std::vector<unsigned char> m_modulusBuffer;
    std::vector<unsigned char> m_exponentBuffer;
};

} // namespace net
} // namespace client2
