#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QString>

#include "kxlib/KxExport.h"
#include "kxlib/MonitorMsg.h"
#include "net/IKxNetManager.h"
#include "net/KxNetTiming.h"
#include "protocol/QuoterPackageReader.h"

class QThread;

namespace net {
struct NetPackage;
namespace tool {
class AESCrypt;
}
} // namespace net

namespace client2 {
namespace net {

class KxServiceConnection;
class KxTrafficWatch;

// The client of the quote server: logs in and out, asks for intraday and
// day-bar data, and turns everything the server pushes into signals. Frames
// arrive in the network thread and are read in the client's thread (by the
// quote package reader of the protocol), where every signal of the client is
// emitted.
class KXNET_EXPORT KxQuoterClient : public QObject, public IKxNetManager, private ::net::IQuoterPackageHandler
{
    Q_OBJECT

public:
    // The result that sigLoginFailed reports when the server's answer cannot
    // be deciphered, unzipped or read; no server uses it.
    static constexpr qint32 kUnreadableLoginAnswer = ::net::quoter::kUnreadableLoginAnswer;
    // Payloads above this size are compressed before they are enciphered.
    static constexpr std::size_t kCompressAbove = 256;

    explicit KxQuoterClient(log4cxx::LoggerPtr logger = log4cxx::Logger::getRootLogger(),
                            QObject *parent = nullptr);
    ~KxQuoterClient() override;

    // Intervals of the connection and the traffic report; taken before start.
    void setTiming(const KxNetTiming &timing);

    virtual void start(QThread *networkThread, QThread *clientThread);
    virtual void stop();

    void connect(const QString &host, quint16 port);
    void disconnect();
    void setProxy(const QNetworkProxy &proxy);
    void setAutoReconnect(int seconds);

    void login(const std::string &user, const std::string &password, int version);
    void logout(const std::string &user);
    void requestStockly(const std::string &market, const std::string &code, int meta, int field, int start,
                        int end, bool subscribe, int requestId);
    void requestDailyByStockList(const std::string &market, const std::vector<std::string> &codes, int meta,
                                 int field, int start, bool subscribe, int requestId);
    void requestDailyBySectorList(const std::string &market, const std::vector<std::string> &codes, int meta,
                                  int field, int start, bool subscribe, int requestId);
    void requestCancel(int requestId);
    void sendMonitorMsg(monitor::MonitorMsg &msg);

    void handleWrite(qint64 bytes) override;
    void handleRead(int bytes) override;
    void onPackageReceived(std::vector<unsigned char> &frame) override;

    // The password text that login sends: the SHA-1 digest in upper-case hex.
    static std::string passwordDigest(const std::string &password);

signals:
    void sigConnectionEstablish();
    void sigConnectionClose();
    void sigHappenError(QAbstractSocket::SocketError error);
    void sigLoginSuccess();
    void sigLoginFailed(qint32 result);
    void sigKickout(qint32 code, std::string text);
    void sigHistoryPackage(qint32 requestId, std::vector<quint8> block);
    // Pushed packages are passed by reference: a receiver in the client's
    // thread reads them without a copy (a queued receiver gets its own).
    void sigRealtimeDaily(const std::string &market, qint32 meta, qint32 field,
                          const std::vector<quint8> &block);
    void sigRealtimeStockly(const std::string &market, const std::string &code, qint32 meta,
                            const std::vector<qint32> &fields, const std::vector<quint8> &block);
    void sigMarketStatus(QString market, qint32 first, qint32 second);
    void sigRecvMonitorMsg(monitor::MonitorMsg msg);
    void sigRecvECommerceMsg(std::string text);
    // Reads a frame in the client's thread when emitted from another; the
    // connection's own frames take a cheaper way there (onPackageReceived).
    void sigPackageReceived(std::vector<quint8> frame);

protected slots:
    void doPackageReceived(std::vector<quint8> frame);

private:
    void sendNetPackage(::net::NetPackage &package);

    // What the reader found in a received package.
    void onLoginAnswer(std::int32_t result) override;
    void onKickout(std::int32_t code, const std::string &text) override;
    void onHistory(std::int32_t requestId, std::vector<unsigned char> &block) override;
    void onRealtimeDaily(const std::string &market, std::int32_t meta, std::int32_t field,
                         std::vector<unsigned char> &block) override;
    void onRealtimeStockly(const std::string &market, const std::string &code, std::int32_t meta,
                           std::vector<std::int32_t> &fields, std::vector<unsigned char> &block) override;
    void onMarketStatus(const std::string &market, std::int32_t status, std::int32_t detail) override;
    void onMonitorMsg(const monitor::MonitorMsg &msg) override;
    void onECommerceText(const std::string &text) override;

    KxServiceConnection *m_connection = nullptr;
    boost::shared_ptr<::net::tool::AESCrypt> m_cipher;
    KxTrafficWatch *m_trafficWatch = nullptr;
    log4cxx::LoggerPtr m_logger;
    QMutex m_lock {QMutex::Recursive};
    KxNetTiming m_timing;
};

} // namespace net
} // namespace client2
