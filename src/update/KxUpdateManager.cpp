/*
 * Turns the XML server list under the client directory into endpoints and hands them to an update
 * client. The constructor reads the list once, and startClient works from that stored result, so a
 * later change to the file has no effect on this object. An unreadable, damaged or empty list all
 * come out as an empty vector, which startClient treats as the end of the update. Until
 * startClient has succeeded in creating a client, client() returns null.
 */
#include "update/KxUpdateManager.h"

#include <QDomDocument>
#include <QFile>

#include "update/KxUpdateClient2.h"
#include "update/UpdateLog.h"

namespace client2 {
namespace update {

// The default context is built from m_logger, not from the parameter, which has been moved from by
// then. This relies on m_logger being declared before m_context in the class.
KxUpdateManager::KxUpdateManager(log4cxx::LoggerPtr logger, const QString &updaterPath,
                                 const QString &clientVersion, const QString &showFlag,
                                 const QString &clientDirectory, const QString &installDirectory,
                                 QObject *parent, std::shared_ptr<UpdateContext> context)
    : QObject(parent)
    , m_logger(std::move(logger))
    , m_updaterPath(updaterPath)
    , m_showFlag(showFlag)
    , m_clientVersion(clientVersion)
    , m_clientDirectory(clientDirectory)
    , m_installDirectory(installDirectory)
    , m_context(context ? std::move(context) : defaultUpdateContext(m_logger))
{
    // Plain concatenation: the client directory ends with "/".
    m_endpoints = readServerList(m_clientDirectory + QStringLiteral("config/servers.xml"), m_logger);
}

KxUpdateManager::~KxUpdateManager() = default;

std::vector<KxEndpoint> KxUpdateManager::readServerList(const QString &path, const log4cxx::LoggerPtr &logger)
{
    // Each way of ending with no server says which, so that whoever set up
    // the installation knows what to mend.
    std::vector<KxEndpoint> endpoints;
    const std::string name = path.toStdString();
    QFile file(path);
    if (!file.exists()) {
        logError(logger, boost::format("Server list %1% not found.") % name);
        return endpoints;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        logError(logger,
                 boost::format("Server list %1% cannot be read: %2%.") % name
                     % file.errorString().toStdString());
        return endpoints;
    }
    QDomDocument document;
    QString parseError;
    int line = 0;
    int column = 0;
    const bool parsed = document.setContent(&file, &parseError, &line, &column);
    file.close();
    if (!parsed) {
        logError(logger,
                 boost::format("Server list %1% is damaged: %2% at line %3%, column %4%.") % name
                     % parseError.toStdString() % line % column);
        return endpoints;
    }

    // Finds "servers" elements at any depth, the root included; the loops below then accept only
    // direct "update" children and their direct "agent" children.
    const QDomNodeList groups = document.elementsByTagName(QStringLiteral("servers"));
    for (int i = 0; i < groups.count(); ++i) {
        const QDomElement servers = groups.at(i).toElement();
        if (servers.isNull())
            continue;
        for (QDomNode child = servers.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement() || child.nodeName() != QLatin1String("update"))
                continue;
            for (QDomElement agent = child.firstChildElement(QStringLiteral("agent")); !agent.isNull();
                 agent = agent.nextSiblingElement(QStringLiteral("agent"))) {
                KxEndpoint endpoint;
                endpoint.ip = agent.attribute(QStringLiteral("ip"));
                const QString portText = agent.attribute(QStringLiteral("port"));
                bool ok = false;
                // A port of "8080" gives 8080 and "70000" is skipped below. A missing port or one
                // that is no number leaves ok false, and the agent stays in the list with port 0.
                const qulonglong port = portText.toULongLong(&ok);
                endpoint.name = agent.attribute(QStringLiteral("name"));
                // Cutting a larger number to 16 bits would reach some other
                // port; such an agent is not used at all.
                if (ok && port > 65535) {
                    logError(logger,
                             boost::format("Update server %1% has an invalid port %2%, not used.")
                                 % endpoint.ip.toStdString() % portText.toStdString());
                    continue;
                }
                endpoint.port = ok ? int(port) : 0;
                endpoints.push_back(endpoint);
            }
        }
    }
    // Also reached when agents were listed but each was skipped for its port.
    if (endpoints.empty())
        logError(logger,
                 boost::format("Server list %1% names no update server: it needs "
                               "<servers><update><agent ip=\"...\" port=\"...\"/></update></servers>.")
                     % name);
    return endpoints;
}

void KxUpdateManager::startClient()
{
    // Returns with m_client still null, which the dialog tests before connecting its signals.
    if (m_endpoints.empty()) {
        logError(m_logger, "服务器列表为空!");
        giveUpConnecting(m_logger, m_showFlag, *m_context);
        return;
    }
    const KxEndpoint first = m_endpoints.front();
    // The client gets the whole list, not just the first entry, because its retries move on to the
    // next server.
    m_client
        = std::make_shared<KxUpdateClient2>(m_logger, m_endpoints, m_updaterPath, m_clientVersion, m_showFlag,
                                            m_clientDirectory, m_installDirectory, nullptr, m_context);
    // The cast loses nothing: readServerList lets through only ports from 0 to 65535.
    m_client->connectToServer(first.ip, quint16(first.port));
}

} // namespace update
} // namespace client2
