#pragma once

#include <string>

#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "control/blogcommander/KxBlogData.h"
#include "kxlib/KxExport.h"

class QThread;

namespace net {
struct NetPackage;
}

namespace client2 {
namespace net {
class KxBlogClient;
struct KxNetTiming;
} // namespace net

namespace control {
namespace blogcommander {

// The control-layer front of the micro-blog and news service. Requests are
// carried out in the commander's thread on its micro-blog client; every
// reply becomes one KxBlogData emitted once with the caller's sequence
// number, which is all the caller matches it by. The commander keeps no
// table of pending requests and no connection state: a request made while
// unconnected is dropped by the client and never answered.
class KXCONTROL_EXPORT KxBlogCommander : public QObject
{
    Q_OBJECT

public:
    explicit KxBlogCommander(log4cxx::LoggerPtr logger, QObject *parent = nullptr);
    ~KxBlogCommander() override;

    // The client's connection and traffic intervals; before asyncInit.
    void setTiming(const net::KxNetTiming &timing);

    // Starts the client: its connection in netThread, the client object in
    // clientThread (the commander's own), without automatic reconnection.
    void asyncInit(QThread *netThread, QThread *clientThread);

    // Connects to the service; the outcome comes as sigConnectionEstablish,
    // sigConnectionClose or sigHappenError. No login message is sent: the
    // service knows no login, so user, password and version go unused.
    void syncLogin(const QString &host, quint16 port, const QString &user, const QString &password,
                   qint32 version);
    void asyncRequestBlog(const std::string &url, int seq);
    void asyncRequestPicture(const std::string &url, int seq);
    // Either block may be empty.
    void asyncSendBlog(const std::string &url, const QByteArray &blog, const QByteArray &picture, int seq);

signals:
    void sigConnectionEstablish();
    void sigConnectionClose();
    void sigHappenError(QAbstractSocket::SocketError error);
    void sigBlogResponse(QSharedPointer<KxBlogData> data);

    // Carry the public calls into the commander's thread.
    void sigLogin(QString host, quint16 port, QString user, QString password, qint32 version, QPrivateSignal);
    void sigRequestBlog(std::string url, int seq, QPrivateSignal);
    void sigRequestPicture(std::string url, int seq, QPrivateSignal);
    void sigSendBlog(std::string url, QByteArray blog, QByteArray picture, int seq, QPrivateSignal);

private slots:
    void slotLogin(QString host, quint16 port, QString user, QString password, qint32 version);
    void slotRequestBlog(std::string url, int seq);
    void slotRequestPicture(std::string url, int seq);
    void slotSendBlog(std::string url, QByteArray blog, QByteArray picture, int seq);

private:
    // Reached in the commander's thread for every reply the client decodes.
    void slotBlogResponse(const ::net::NetPackage &package);
    void parseBlogPackage(const ::net::NetPackage &package);
    void parsePicturePackage(const ::net::NetPackage &package);
    void deliver(const QSharedPointer<KxBlogData> &data, qint32 seq, const char *kind,
                 const std::string &whyDropped);

    net::KxBlogClient *m_client;
    log4cxx::LoggerPtr m_logger;
};

} // namespace blogcommander
} // namespace control
} // namespace client2
