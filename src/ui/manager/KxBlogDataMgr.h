#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include "control/blogcommander/KxBlogData.h"
#include "ui/manager/IBlogDataPoster.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/ServiceLinks.h"

namespace client2 {
namespace control {
class KxController;
namespace blogcommander {
class KxBlogCommander;
}
} // namespace control
} // namespace client2

namespace ui {
namespace view {
namespace loginview {
class KxOptimizeServerClient;
}
} // namespace view

namespace manager {

class IBlogReceive;

// Keeps the GUI program connected to the micro-blog server and carries
// requests to it. After every completed login (MSG_LOGIN 4) it chooses the
// server with the preferred-server probe (a server fixed in client.ini wins)
// and connects the micro-blog commander; after a loss it chooses again. It
// numbers the requests, adds the user's identity to them, keeps those not
// yet answered and sends them when the connection is up, and keeps the last
// answer per URL so that later requests can be served from memory. It also
// fetches the user's profile and saves the user's head picture.
class KxBlogDataMgr : public QObject, public pubdef::IMsgReceive, public IBlogDataPoster
{
    Q_OBJECT

public:
    enum Kind { KindData = 0, KindPicture = 1, KindPost = 2 };
    // The modes of requestBlog and requestPicture.
    enum Mode { MemoryOnly = 0, Network = 1, MemoryElseNetwork = 2, MemoryThenNetwork = 3 };

    struct Settings
    {
        // After a loss, or without a usable server, the choice starts again
        // after this long.
        int reconnectDelayMs = 3000;
        // So many requests left unanswered on connecting are all given up.
        int maxResend = 30;
    };

    static const char *const kHeadIconFile;

    explicit KxBlogDataMgr(client2::control::KxController *controller, QObject *parent = nullptr,
                           ServiceLinks links = ServiceLinks::fromManager());
    ~KxBlogDataMgr() override;

    void setSettings(const Settings &settings) { m_settings = settings; }

    // Every request writes its new id to outId before anything is sent or
    // delivered, and does nothing without one.
    void requestBlog(const QString &path, int *outId, IBlogReceive *receiver, int mode);
    void requestPicture(const QString &fileName, int *outId, IBlogReceive *receiver, int mode);
    // A post is sent once: one whose connection is lost before its answer
    // is given up, not sent again, so that nothing is published twice.
    void postData(const QString &path, const QString &text, int *outId) override;
    void postData(const QString &path, const QString &text, int *outId, IBlogReceive *receiver);
    void postDataWithBody(const QString &path, const QString &text, const QByteArray &bytes, int *outId,
                          IBlogReceive *receiver);

    // MSG_LOGIN 4 starts the choice of the server; never reports a message
    // handled.
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override;

    // The URL with the user's identity: the id once the server has named
    // it, the account and password until then.
    QString buildAuthUrl(const QString &url) const;
    static QString normalizePath(const QString &path);

    int userId() const { return m_userId; }
    bool isConnected() const { return m_connected; }
    int pendingCount() const { return m_pending.size(); }
    view::loginview::KxOptimizeServerClient *probe() const { return m_probe; }

signals:
    // After the connection came up (what waited for it has been sent) or
    // went down.
    void sigConnectionChange(bool connected);

public slots:
    void slotConnectionEstablish();
    void slotConnectionClose();
    void slotReconnect();
    void slotHappenError(QAbstractSocket::SocketError error);
    void slotBlogResponse(QSharedPointer<client2::control::blogcommander::KxBlogData> data);
    void slotOptimizedServer(QString ip, short port, int speed, int index, QString name);

private:
    struct Pending
    {
        int kind = KindData;
        QString url; // the normalised path, or the picture's file name
        IBlogReceive *receiver = nullptr;
        QString text;
        QByteArray bytes;
        // A post handed to the connection that is up.
        bool sent = false;
    };
    using Dropped = QList<QPair<int, Pending>>;

    static int nextRequestId();
    // Sends the request now when connected; otherwise it goes on connecting.
    void send(int id);
    void deliverData(int id, const QSharedPointer<client2::control::blogcommander::KxBlogData> &data);
    void deliverPicture(int id, const QSharedPointer<QImage> &image);
    static void tellDropped(const Dropped &dropped);
    void saveHeadIcon(const QImage &image) const;

    int m_userId;
    int m_profileRequestId;
    int m_headIconRequestId;
    QSharedPointer<client2::control::blogcommander::KxBlogCommander> m_commander;
    QMap<QString, QSharedPointer<QImage>> m_pictureCache;
    QMap<QString, QSharedPointer<client2::control::blogcommander::KxBlogData>> m_dataCache;
    QHash<int, Pending> m_pending;
    view::loginview::KxOptimizeServerClient *m_probe;
    ServiceLinks m_links;
    KxMsgCenterMgr *m_center;
    Settings m_settings;
    QTimer m_reconnectTimer;
    bool m_connected;
    // The account the identity and the memory belong to.
    QString m_account;
};

} // namespace manager
} // namespace ui
