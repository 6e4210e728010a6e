#pragma once

#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QString>

#include "kxlib/KxExport.h"
#include "net/IKxNetManager.h"
#include "net/KxNetTiming.h"
#include "protocol/NetPackage.h"

class QThread;

namespace client2 {
namespace net {

class KxServiceConnection;
class KxTrafficWatch;

// The client of the micro-blog and news server. Sends blog and picture
// requests and hands every frame the server sends back, with its XOR and
// compression undone, to its owner; what the frames mean is the owner's
// business.
class KXNET_EXPORT KxBlogClient : public QObject, public IKxNetManager
{
    Q_OBJECT

public:
    explicit KxBlogClient(log4cxx::LoggerPtr logger = log4cxx::Logger::getRootLogger(),
                          QObject *parent = nullptr);
    ~KxBlogClient() override;

    // Intervals of the connection and the traffic report; taken before start.
    void setTiming(const KxNetTiming &timing);

    void connect(const QString &host, quint16 port);
    void setProxy(const QNetworkProxy &proxy);
    void setAutoReconnect(int seconds);

    // False, with a log line and nothing sent, when a part is too long for
    // its length field or no connection exists yet.
    bool requestBlog(const std::string &text, int requestId);
    bool requestPicture(const std::string &name, int requestId);
    bool sendBlog(const std::string &text, const QByteArray &first, const QByteArray &second, int requestId);

    void handleWrite(qint64 bytes) override;
    void handleRead(int bytes) override;
    void onPackageReceived(std::vector<unsigned char> &frame) override;

public slots:
    virtual void start(QThread *netThread, QThread *clientThread);
    virtual void stop();

signals:
    void sigConnectionEstablish();
    void sigConnectionClose();
    void sigHappenError(QAbstractSocket::SocketError error);
    void sigPackageReceived(std::vector<quint8> frame);
    void sigBlogResponse(::net::NetPackage package);
    // Declared for the commander, which connects to them; no answer of the
    // server is a login answer, so they are never emitted.
    void sigLoginSuccess();
    void sigLoginFailed(qint32 result);

protected slots:
    void doPackageReceived(std::vector<quint8> frame);

private:
    bool writeFrame(const std::vector<unsigned char> &frame);

    KxServiceConnection *m_connection = nullptr;
    KxTrafficWatch *m_trafficWatch = nullptr;
    log4cxx::LoggerPtr m_logger;
    QMutex m_lock {QMutex::Recursive};
    KxNetTiming m_timing;
};

} // namespace net
} // namespace client2
