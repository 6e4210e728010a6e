#pragma once

#include <vector>

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QString>

#include "kxlib/KxExport.h"
#include "net/IKxNetManager.h"
#include "net/KxNetTiming.h"

class QThread;
class QTimer;

namespace client2 {
namespace net {

class KxServiceConnection;

// Probes one server once: connects, asks for the address of a named service
// and reports the answer with the time it took, or a failure. Every probe
// ends with exactly one sigServerInfo.
class KXNET_EXPORT KxSpeedClient : public QObject, public IKxNetManager
{
    Q_OBJECT

public:
    explicit KxSpeedClient(QObject *parent = nullptr);
    ~KxSpeedClient() override;

    // The thread all speed clients' connections run in; set before start.
    static void setNetworkThread(QThread *thread);
    // Time-out and connection intervals; taken before start.
    void setTiming(const KxNetTiming &timing);

    virtual void start(QString host, quint16 port, QString serviceName, int id);
    virtual void stop();
    void setProxy(const QNetworkProxy &proxy);

    void handleWrite(qint64 bytes) override;
    void handleRead(int bytes) override;
    void onPackageReceived(std::vector<unsigned char> &frame) override;

    static QThread *s_networkdThread;

signals:
    // text1, text2, address, port, elapsed milliseconds or -1, id.
    void sigServerInfo(QString text1, QString text2, QString address, int port, int elapsed, int id);
    void sigPackageReceived(std::vector<quint8> frame);

protected slots:
    void slotConnectionEstablish();
    void slotConnectionClose();
    void slotHappenError(QAbstractSocket::SocketError error);
    void slotTimeout();
    void slotPackageReceived(std::vector<quint8> frame);

private:
    KxServiceConnection *m_connection = nullptr;
    QMutex m_lock {QMutex::Recursive};
    QElapsedTimer m_stopwatch;
    QString m_serviceName;
    QTimer *m_timer;
    bool m_reported = false;
    bool m_stopped = false;
    int m_id = 0;
    KxNetTiming m_timing;
};

} // namespace net
} // namespace client2
