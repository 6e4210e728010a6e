/*
 * Holds two maps of servers by group, the full list and the ticked ones, and moves both through
 * one shared XML format. readServerFile() and writeServerFile() do the work for either file; the
 * load and save methods around them choose the path and the map. load() reads both files but
 * save() writes only the ticked servers, so a change to the full list needs saveServers(). The
 * getters return copies: an edited vector counts only once the matching setter has put it back.
 */
#include "ui/manager/KxConfigServerList.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

#include "kxlib/KxLogger.h"
#include "ui/manager/ConfigFiles.h"

namespace ui {
namespace manager {

namespace {

const char kServersFile[] = "config/servers.xml";
const char kCheckedFile[] = "users/checkedservers.xml";
const char kDefaultPort[] = "1703";

} // namespace

KxConfigServerList::KxConfigServerList(const QString &dataDir)
    : m_dataDir(dataDir)
{
}

KxConfigServerList::~KxConfigServerList() = default;

bool KxConfigServerList::load()
{
    // The two results are dropped on purpose of independence: a missing file of ticks does not
    // keep the server list from loading, nor the other way round.
    loadServers();
    loadCheckedServers();
    return true;
}

bool KxConfigServerList::save()
{
    return saveCheckedServers();
}

bool KxConfigServerList::loadServers()
{
    return readServerFile(m_dataDir + QLatin1String(kServersFile), m_servers);
}

bool KxConfigServerList::saveServers()
{
    return writeServerFile(m_dataDir + QLatin1String(kServersFile), m_servers);
}

QVector<ServerItem> KxConfigServerList::getServers(const QString &group) const
{
    // value() leaves the map as it is for an unknown group, so asking does not add a group to what
    // saveServers() writes.
    return m_servers.value(group);
}

void KxConfigServerList::setServers(const QString &group, const QVector<ServerItem> &servers)
{
    m_servers.insert(group, servers);
}

bool KxConfigServerList::loadCheckedServers()
{
    return readServerFile(m_dataDir + QLatin1String(kCheckedFile), m_checkedServers);
}

bool KxConfigServerList::saveCheckedServers()
{
    const QString path = m_dataDir + QLatin1String(kCheckedFile);
    // "users/" exists only once someone has logged in, and the login dialog
    // may save the ticks before that.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeServerFile(path, m_checkedServers);
}

QVector<ServerItem> KxConfigServerList::getCheckedServers(const QString &group)
{
    // operator[] inserts an empty vector for an unknown group, unlike value() in getServers();
    // this is why the method cannot be const.
    return m_checkedServers[group];
}

void KxConfigServerList::setCheckedServers(const QString &group, const QVector<ServerItem> &servers)
{
    m_checkedServers.insert(group, servers);
}

bool KxConfigServerList::parsePort(const QString &text, quint16 &port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // The range is checked on the wide value, before the cast: 65537 cast to quint16 would turn
    // into 1 and pass. On failure port is not touched.
    if (!ok || value < 1 || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return true;
}

bool KxConfigServerList::readServerFile(const QString &path, ServerMap &map)
{
    QDomDocument document;
    if (!readConfigDocument(path, document))
        return false;
    const QDomElement root = document.firstChildElement(QStringLiteral("servers"));
    if (root.isNull())
        return true;

    // Emptied only now, so a file that cannot be read or has no "servers" root leaves the earlier
    // map in place.
    map.clear();
    // Only elements name groups: a comment's "#comment" written back as a
    // tag would leave a file that no longer parses.
    for (QDomElement groupNode = root.firstChildElement(); !groupNode.isNull();
         groupNode = groupNode.nextSiblingElement()) {
        const QString groupName = groupNode.tagName();
        QVector<ServerItem> servers;
        for (QDomElement agent = groupNode.firstChildElement(QStringLiteral("agent")); !agent.isNull();
             agent = agent.nextSiblingElement(QStringLiteral("agent"))) {
            ServerItem item;
            item.group = groupName;
            item.title = agent.attribute(QStringLiteral("name"));
            item.name = item.title;
            item.checked = flagAttribute(agent, QStringLiteral("checked"));
            item.ip = agent.attribute(QStringLiteral("ip"));
            // The default stands in only for a missing attribute. An empty port="" is passed on as
            // it is, fails parsePort() and gets the server skipped.
            const QString portText = agent.attribute(QStringLiteral("port"), QLatin1String(kDefaultPort));
            // After a failure item.port still holds its default, so keeping the item would list it
            // with port 1703, which the file did not give.
            if (!parsePort(portText, item.port)) {
                // A server without a usable port could only fail the login.
                client2::kxlib::KxLogger::logStandardFile(
                    client2::kxlib::LOG_WARN,
                    "%s: server \"%s\" of group \"%s\" skipped: port \"%s\" is not 1-65535",
                    configFileName(path).toUtf8().constData(), item.name.toUtf8().constData(),
                    groupName.toUtf8().constData(), portText.toUtf8().constData());
                continue;
            }
            servers.append(item);
        }
        // A group without usable agents is kept as an empty vector. If a tag occurs twice, the
        // later group replaces the earlier one; they are not merged.
        map.insert(groupName, servers);
    }
    return true;
}

bool KxConfigServerList::writeServerFile(const QString &path, const ServerMap &map)
{
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QStringLiteral("servers"));
    for (auto group = map.cbegin(); group != map.cend(); ++group) {
        // The key becomes the tag, so a group name given to setServers() or setCheckedServers()
        // has to be a valid XML element name, or the file could not be read back.
        xml.writeStartElement(group.key());
        for (const ServerItem &item : group.value()) {
            xml.writeStartElement(QStringLiteral("agent"));
            // Only name is written, and reading fills both title and name from it. The probe's
            // fields, such as speed, are not stored and start from their defaults after a load.
            xml.writeAttribute(QStringLiteral("name"), item.name);
            xml.writeAttribute(QStringLiteral("ip"), item.ip);
            xml.writeAttribute(QStringLiteral("port"), QString::number(item.port));
            xml.writeAttribute(QStringLiteral("checked"),
                               item.checked ? QStringLiteral("1") : QStringLiteral("0"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return writeConfigFile(path, writer.finish());
}

} // namespace manager
} // namespace ui
