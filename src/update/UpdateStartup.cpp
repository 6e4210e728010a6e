#include "update/UpdateStartup.h"

#include <cstdlib>

#include <log4cxx/propertyconfigurator.h>

#include <QDir>
#include <QFile>

#include "update/ClientExeName.h"
#include "update/UpdateContext.h"
#include "update/UpdateLog.h"

namespace client2 {
namespace update {

void analyticParameter(const int argc, char **argv, QString &updaterPath, QString &clientDirectory,
                       QString &installDirectory, QString &showFlag, QString &clientVersion,
                       log4cxx::LoggerPtr &logger)
{
    if (argc != 6)
        std::exit(kExitBadCommandLine);
    updaterPath = QDir::cleanPath(QDir::fromNativeSeparators(QString::fromLocal8Bit(argv[0])));
    clientDirectory = QDir::fromNativeSeparators(QString::fromLocal8Bit(argv[1]));
    QDir::setCurrent(clientDirectory);

    const QString configuration
        = QDir::current().absoluteFilePath(QDir::cleanPath(QStringLiteral("config/client.log4cxx")));
    log4cxx::PropertyConfigurator::configure(log4cxx::File(QFile::encodeName(configuration).toStdString()));
    logger = log4cxx::Logger::getLogger(kUpdateLoggerName);
    logInfo(logger, "kxupdate started");

    installDirectory = QDir::fromNativeSeparators(QString::fromLocal8Bit(argv[2]));
    showFlag = QString::fromLocal8Bit(argv[3]);
    if (showFlag != QLatin1String("true") && showFlag != QLatin1String("false")) {
        logError(logger, "进度对话框显示标志错误。");
        std::exit(kExitBadCommandLine);
    }
    clientVersion = QString::fromLocal8Bit(argv[4]);
    setClientExeName(QFile::encodeName(QString::fromLocal8Bit(argv[5])).toStdString());
}

} // namespace update
} // namespace client2
