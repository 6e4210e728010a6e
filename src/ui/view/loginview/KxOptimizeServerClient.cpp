/*
 * Probes the servers of one group in parallel and turns their answers into signals. loadServers
 * fills m_servers, start makes one client per entry and gives it the entry's index, and
 * slotReplyIn files each answer under that index. The counters and m_bestIndex belong to a single
 * run: start sets them up and stop clears them together with the clients. A run is stopped before
 * its final result is signalled, so m_running is already false when a receiver hears it.
 */
#include "ui/view/loginview/KxOptimizeServerClient.h"

#include <QHostAddress>

#include "kxlib/LogWriter.h"
#include "net/KxSpeedClient.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/Manager.h"

namespace ui {
namespace view {
namespace loginview {

using client2::kxlib::kStdFileLog;
using client2::net::KxSpeedClient;
using manager::ServerItem;

const char *const KxOptimizeServerClient::kFallbackAddress = "0.0.0.0";
const char *const KxOptimizeServerClient::kFallbackTitle = "未知机房";

namespace {

bool sameHost(const QString &a, const QString &b)
{
    // QHostAddress parses literal addresses and resolves no names. Two literals are compared as
    // addresses, so "::1" equals "0:0:0:0:0:0:0:1"; anything else is compared as text without
    // regard to case.
    const QHostAddress left(a.trimmed());
    const QHostAddress right(b.trimmed());
    if (!left.isNull() && !right.isNull())
        return left.isEqual(right);
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

KxOptimizeServerClient::KxOptimizeServerClient(QObject *parent, ServerListLookup serverList)
    : QObject(parent)
    , m_serverList(std::move(serverList))
    , m_clientFactory([](QObject *owner) { return new KxSpeedClient(owner); })
{
    if (!m_serverList) {
        m_serverList = [] {
            manager::ConfigRegistry *registry = manager::Manager::instance()->configRegistry();
            return registry ? registry->serverList() : nullptr;
        };
    }
}

KxOptimizeServerClient::~KxOptimizeServerClient()
{
    stop();
}

void KxOptimizeServerClient::setClientFactory(ClientFactory factory)
{
    m_clientFactory = std::move(factory);
}

manager::KxConfigServerList *KxOptimizeServerClient::serverList() const
{
    return m_serverList ? m_serverList() : nullptr;
}

void KxOptimizeServerClient::loadServers(const QString &group)
{
    m_group = group;
    manager::KxConfigServerList *list = serverList();
    if (!list) {
        // With the list emptied, a following start signals the fallback and returns false.
        m_servers.clear();
        return;
    }
    m_servers = list->getServers(group);
    const QVector<ServerItem> ticked = list->getCheckedServers(group);
    if (ticked.isEmpty())
        return;
    for (ServerItem &server : m_servers) {
        server.checked = false;
        for (const ServerItem &tick : ticked) {
            // The name is the key, so entries that share a name are ticked together.
            if (tick.name == server.name) {
                server.checked = true;
                break;
            }
        }
    }
}

bool KxOptimizeServerClient::start(const QString &group, const QString &service, bool firstCheckedWins)
{
    m_service = service;
    m_firstCheckedWins = firstCheckedWins;
    // The same group is not read again, which keeps ticks changed through servers() but not yet
    // saved.
    if (group != m_group)
        loadServers(group);
    if (m_running)
        stop();
    kStdFileLog.info(boost::format("Start to select server %1%-%2%") % m_group.toStdString()
                     % m_service.toStdString());
    if (m_servers.isEmpty()) {
        emit sigOptimizedServer(QLatin1String(kFallbackAddress), 0, -1, -1,
                                QString::fromUtf8(kFallbackTitle));
        return false;
    }

    m_running = true;
    m_replies = 0;
    m_checkedReplies = 0;
    m_bestIndex = -1;
    for (int i = 0; i < m_servers.size(); ++i) {
        // A client that fails at once answers inside start, and that answer
        // may already have decided.
        if (!m_running)
            break;
        KxSpeedClient *client = m_clientFactory(this);
        m_clients.append(client);
        // Connected before start, because the client may answer inside that call.
        connect(client, &KxSpeedClient::sigServerInfo, this, &KxOptimizeServerClient::slotReplyIn);
        // The index comes back with the answer and is the sole link to the entry, so m_servers
        // must not be reordered or replaced while a run is on.
        client->start(m_servers[i].ip, m_servers[i].port, m_service, i);
    }
    return true;
}

void KxOptimizeServerClient::stop()
{
    // Taken out first: a stopping client answers, and nothing may reach the
    // slot any more.
    const QVector<KxSpeedClient *> clients = m_clients;
    m_clients.clear();
    for (KxSpeedClient *client : clients) {
        disconnect(client, nullptr, this, nullptr);
        client->stop();
        // stop can run inside slotReplyIn, while this very client is still emitting; deleting it
        // at once would destroy the sender in mid-signal.
        client->deleteLater();
    }
    m_running = false;
    m_replies = 0;
    m_checkedReplies = 0;
    m_bestIndex = -1;
}

int32_t KxOptimizeServerClient::checkedCount() const
{
    int32_t count = 0;
    for (const ServerItem &server : m_servers)
        count += server.checked ? 1 : 0;
    return count;
}

void KxOptimizeServerClient::saveChecked()
{
    manager::KxConfigServerList *list = serverList();
    if (!list)
        return;
    QVector<ServerItem> ticked;
    for (const ServerItem &server : m_servers) {
        if (server.checked)
            ticked.append(server);
    }
    list->setCheckedServers(m_group, ticked);
    list->saveCheckedServers();
}

bool KxOptimizeServerClient::isListedServer(const QString &address, int port) const
{
    // The port is checked for its range, not against the port in the list.
    if (port < 1 || port > 65535)
        return false;
    for (const ServerItem &server : m_servers) {
        if (sameHost(server.ip, address))
            return true;
    }
    return false;
}

void KxOptimizeServerClient::decide(const QString &address, int port, int speed, int index,
                                    const QString &title)
{
    stop();
    emit sigOptimizedServer(address, short(port), speed, index, title);
}

void KxOptimizeServerClient::slotReplyIn(QString, QString, QString address, int port, int speed, int index)
{
    if (!m_running || index < 0 || index >= m_servers.size())
        return;
    ServerItem &server = m_servers[index];
    if (speed >= 0 && !isListedServer(address, port)) {
        kStdFileLog.warn(boost::format("Select server response %1%-%2%-%3% named %4%:%5%, which is no server "
                                       "of the list; counted as no answer")
                         % m_group.toStdString() % m_service.toStdString() % server.title.toStdString()
                         % address.toStdString() % port);
        // Rewritten rather than dropped: the answer must still be counted below, or the run would
        // wait for it without end.
        address = QLatin1String(kFallbackAddress);
        port = 0;
        speed = -1;
    }
    kStdFileLog.info(boost::format("Select server response %1%-%2%-%3% (%4%:%5%, speed %6%)")
                     % m_group.toStdString() % m_service.toStdString() % server.title.toStdString()
                     % address.toStdString() % port % speed);
    ++m_replies;
    server.replyAddress = address;
    server.replyPort = port;
    server.speed = speed;

    if (!m_firstCheckedWins) {
        const QString title = server.title;
        // The last answer ends the run before it is signalled, so the receiver can start the next
        // one from its slot.
        if (m_replies >= m_servers.size())
            stop();
        emit sigCurrentServer(address, short(port), speed, index, title);
        return;
    }

    if (server.checked) {
        ++m_checkedReplies;
        // A good answer from a ticked server ends the run at once, even if an unticked one
        // answered earlier.
        if (speed >= 0) {
            decide(address, port, speed, index, server.title);
            return;
        }
    } else if (speed >= 0 && m_bestIndex == -1) {
        // The first good answer is kept, not the fastest: if entry 3 answers with 80 ms and then
        // entry 1 with 40 ms, 3 stays.
        m_bestIndex = index;
    }

    // With two ticked servers, an unticked answer waits here until both have failed. With none
    // ticked, 0 equals 0 and the first good answer decides.
    if (m_checkedReplies != checkedCount())
        return;
    if (m_bestIndex != -1) {
        const ServerItem best = m_servers[m_bestIndex];
        decide(best.replyAddress, best.replyPort, best.speed, m_bestIndex, best.title);
    } else if (m_replies >= m_servers.size()) {
        // Reached when all servers have answered and none of them well.
        decide(QLatin1String(kFallbackAddress), 0, -1, -1, QString::fromUtf8(kFallbackTitle));
    }
}

} // namespace loginview
} // namespace view
} // namespace ui
