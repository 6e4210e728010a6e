#pragma once

#include <memory>
#include <vector>

#include <log4cxx/logger.h>

#include <QObject>
#include <QString>

#include "update/KxEndpoint.h"
#include "update/UpdateContext.h"

namespace client2 {
namespace update {

class KxUpdateClient2;

// Reads the update servers of the installation's server list and starts the
// update client on the first of them.
class KxUpdateManager : public QObject
{
    Q_OBJECT

public:
    KxUpdateManager(log4cxx::LoggerPtr logger, const QString &updaterPath, const QString &clientVersion,
                    const QString &showFlag, const QString &clientDirectory, const QString &installDirectory,
                    QObject *parent = nullptr, std::shared_ptr<UpdateContext> context = nullptr);
    ~KxUpdateManager() override;

    // Creates the update client and has it connect to the first server; with
    // no server listed, reports that and ends the update.
    void startClient();

    const std::shared_ptr<KxUpdateClient2> &client() const { return m_client; }
    const std::vector<KxEndpoint> &endpoints() const { return m_endpoints; }

    // The agents of every "update" group directly under a "servers" element,
    // in document order. Agents whose port cannot be a port are left out.
    static std::vector<KxEndpoint> readServerList(const QString &path, const log4cxx::LoggerPtr &logger);

private:
    std::shared_ptr<KxUpdateClient2> m_client;
    std::vector<KxEndpoint> m_endpoints;
    log4cxx::LoggerPtr m_logger;
    QString m_updaterPath;
    QString m_showFlag;
    QString m_clientVersion;
    QString m_clientDirectory;
    QString m_installDirectory;
    std::shared_ptr<UpdateContext> m_context;
};

} // namespace update
} // namespace client2
