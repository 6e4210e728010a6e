#pragma once

#include <memory>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QAbstractSocket>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTime>

#include "net/IKxNetManager.h"
#include "update/DownloadSession.h"
#include "update/KxEndpoint.h"
#include "update/TempFileStore.h"
#include "update/UpdateContext.h"
#include "update/UpdateProtocol.h"

namespace client2 {
namespace net {
class KxServiceConnection;
}

namespace update {

class UpdateInstaller;

// Drives one update from the version request to the end of the process:
// connection and retries, the update protocol, the download and the install.
// Everything runs on the thread that calls connectToServer.
class KxUpdateClient2 : public QObject, public net::IKxNetManager
{
    Q_OBJECT

public:
    KxUpdateClient2(log4cxx::LoggerPtr logger, std::vector<KxEndpoint> endpoints, const QString &updaterPath,
                    const QString &clientVersion, const QString &showFlag, const QString &clientDirectory,
                    const QString &installDirectory, QObject *parent = nullptr,
                    std::shared_ptr<UpdateContext> context = nullptr);
    ~KxUpdateClient2() override;

    // Connects once; later calls change nothing. Retries after a failure go
    // to the next server of the list by themselves.
    void connectToServer(const QString &host, quint16 port);
    virtual void closeConnection();

    // The connection's package consumer.
    void handleWrite(qint64 bytes) override;
    void handleRead(int bytes) override;
    void onPackageReceived(std::vector<unsigned char> &frame) override;

    // The exchange (file list in, differing files out, pieces in).
    void onReceiveFileList(std::vector<FileInfo> &list, std::int32_t value);
    void OnReceiveFile(const FileContent &piece);
    // The install stage; ends the process.
    void FinishUpdate();

    int serverIndex() const { return m_serverIndex; }
    bool isConnected() const;
    const DownloadSession &session() const { return m_session; }
    const std::vector<FileInfo> &readyList() const { return m_ready; }
    TempFileStore &store() { return m_store; }
    UpdateInstaller &installer() { return *m_installer; }
    const QString &temporaryDirectory() const { return m_tempDirectory; }
    const QString &backupDirectory() const { return m_backupDirectory; }

signals:
    void sigServerInfo(QString, QString, QString, int, int, int);
    void sigFileInfo(QString text, int kind);
    void sigHideDlg();
    void sigUpdateTips(int count, int total, int done, const QString &file, int fileTotal, int fileDone);
    void sigPackageReceived(std::vector<unsigned char> frame);

public slots:
    void slotConnectionEstablish();
    void slotConnectionClose();
    void slotHappenError(QAbstractSocket::SocketError error);
    void slotPackageReceived(std::vector<unsigned char> frame);

private:
    enum class Stage { Idle, Exchanging, Installing, Finished };

    void handleConnectionSucceeded();
    void handleConnectionFailed(QAbstractSocket::SocketError error);
    void connectionLost(QAbstractSocket::SocketError error);
    void reconnect();
    void sendVersion();
    void sendMessage(std::uint16_t type, const Bytes &message);
    void handleData(const std::vector<unsigned char> &frame);
    bool acceptList(const std::vector<FileInfo> &list);
    // Ends the update with the code; nothing runs for this client afterwards.
    void endUpdate(int exitCode);
    // The end when the server's answers cannot be used: a box first when the
    // progress window is shown, so that it does not close without a word.
    void giveUpOnServer(const QString &text);

    net::KxServiceConnection *m_connection = nullptr;
    QMutex m_connectionLock {QMutex::Recursive};
    int m_serverIndex = 0;
    QTime m_connectTime;
    bool m_connected = false;
    mutable QMutex m_stateLock;
    DownloadSession m_session;
    std::vector<FileInfo> m_ready;
    QString m_clientVersion;
    QString m_tempDirectory;
    QString m_showFlag;
    QString m_installDirectory;
    QString m_backupDirectory;
    QString m_updaterPath;
    QString m_clientDirectory;
    log4cxx::LoggerPtr m_logger;
    std::vector<KxEndpoint> m_endpoints;
    std::shared_ptr<UpdateContext> m_context;
    TempFileStore m_store;
    std::unique_ptr<UpdateInstaller> m_installer;

    Stage m_stage = Stage::Idle;
    // True from a connection attempt until its failure has been handled, so
    // the error and the close that report one failure count once.
    bool m_attemptOpen = false;
    // Lost connections since the last file piece arrived; a server that
    // accepts but never delivers is given up like one that cannot be reached.
    int m_failedAttempts = 0;
    // Exchanges repeated because downloaded files failed their check.
    int m_digestFailures = 0;
};

} // namespace update
} // namespace client2
