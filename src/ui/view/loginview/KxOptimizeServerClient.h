#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>
#include <QVector>

#include "ui/manager/KxConfigServerList.h"

namespace client2 {
namespace net {
class KxSpeedClient;
}
} // namespace client2

namespace ui {
namespace view {
namespace loginview {

// Chooses the server a login goes through: asks every server of one group of
// the server list at once, each through its own speed client, for the
// address of a service. In the first mode it reports one choice: the first
// ticked server that answers well; once every ticked server has answered,
// the unticked one whose good answer came first; else the fallback
// "0.0.0.0". In the other mode it reports every answer, for the server grid
// of the login settings.
//
// An answer must name a server of the same list (the asked one or another):
// anything else would let one listed server send the login elsewhere, so it
// counts as a failed answer.
class KxOptimizeServerClient : public QObject
{
    Q_OBJECT

public:
    using ServerListLookup = std::function<manager::KxConfigServerList *()>;
    using ClientFactory = std::function<client2::net::KxSpeedClient *(QObject *parent)>;

    static const char *const kFallbackAddress;
    static const char *const kFallbackTitle;

    // serverList: where the groups come from; by default the Manager's
    // configuration registry.
    explicit KxOptimizeServerClient(QObject *parent = nullptr,
                                    ServerListLookup serverList = ServerListLookup());
    ~KxOptimizeServerClient() override;

    // How the speed clients are made; by default plain ones with the
    // production time-out.
    void setClientFactory(ClientFactory factory);

    // The group's servers, with the ticks of "users/checkedservers.xml" in
    // place of the file's when the user ticked any.
    void loadServers(const QString &group);
    // False when the group has no server; the fallback has then been
    // signalled already.
    bool start(const QString &group, const QString &service, bool firstCheckedWins);
    // Releases the speed clients; their late answers reach nobody.
    void stop();
    int32_t checkedCount() const;
    // The login settings show these and change their ticks.
    QVector<manager::ServerItem> &servers() { return m_servers; }
    const QVector<manager::ServerItem> &servers() const { return m_servers; }
    // The ticked servers become the group's ticked servers and are written.
    void saveChecked();
    bool isRunning() const { return m_running; }

signals:
    void sigOptimizedServer(QString address, short port, int speed, int index, QString title);
    void sigCurrentServer(QString address, short port, int speed, int index, QString title);

public slots:
    // From the speed clients: address, port, milliseconds (-1: no usable
    // answer) and the server's index are used.
    void slotReplyIn(QString text1, QString text2, QString address, int port, int speed, int index);

private:
    // The answer names a server of the list and a port a login can use.
    bool isListedServer(const QString &address, int port) const;
    // Stops the probe, then reports the choice, so that a receiver may start
    // the next probe at once.
    void decide(const QString &address, int port, int speed, int index, const QString &title);
    manager::KxConfigServerList *serverList() const;

    ServerListLookup m_serverList;
    ClientFactory m_clientFactory;
    QString m_group;
    QString m_service;
    QVector<manager::ServerItem> m_servers;
    bool m_firstCheckedWins = true;
    QVector<client2::net::KxSpeedClient *> m_clients;
    bool m_running = false;
    int32_t m_replies = 0;
    int32_t m_checkedReplies = 0;
    int32_t m_bestIndex = -1;
};

} // namespace loginview
} // namespace view
} // namespace ui
