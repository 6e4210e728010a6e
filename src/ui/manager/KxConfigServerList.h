#pragma once

#include <cstdint>

#include <QMap>
#include <QString>
#include <QVector>

#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

// One server of a group. Only title, group, name, ip, port and checked come
// from the files; the preferred-server probe fills the rest.
struct ServerItem
{
    // The agent's name, reported by the probe with its result.
    QString title;
    // The tag of the group element.
    QString group;
    // The agent's name again: shown, matched against the ticked servers and
    // written back.
    QString name;
    QString ip;
    quint16 port = 1703;
    QString replyAddress;
    int32_t replyPort = 0;
    bool checked = false;
    // -1 until the server has answered the probe.
    int32_t speed = -1;
};

// The servers of "config/servers.xml" by group, and the servers the user
// ticked, kept in "users/checkedservers.xml". Read once at start-up; the
// probe writes the ticks.
class KxConfigServerList : public virtual KxConfigBase
{
public:
    using ServerMap = QMap<QString, QVector<ServerItem>>;

    // dataDir ends with "/".
    explicit KxConfigServerList(const QString &dataDir);
    ~KxConfigServerList() override;

    // Both files; true whatever they gave.
    bool load() override;
    // The ticked servers; false when they could not be written.
    bool save() override;

    bool loadServers();
    bool saveServers();
    // An empty vector for a group not in the file.
    QVector<ServerItem> getServers(const QString &group) const;
    void setServers(const QString &group, const QVector<ServerItem> &servers);

    bool loadCheckedServers();
    // Creates the "users/" folder when a fresh installation has none yet.
    bool saveCheckedServers();
    // A group not yet ticked is added empty, so the next save writes it.
    QVector<ServerItem> getCheckedServers(const QString &group);
    void setCheckedServers(const QString &group, const QVector<ServerItem> &servers);

    // A port text as the files give it: a decimal 1 to 65535; false for
    // anything else.
    static bool parsePort(const QString &text, quint16 &port);

private:
    static bool readServerFile(const QString &path, ServerMap &map);
    static bool writeServerFile(const QString &path, const ServerMap &map);

    const QString m_dataDir;
    ServerMap m_servers;
    ServerMap m_checkedServers;
};

} // namespace manager
} // namespace ui
