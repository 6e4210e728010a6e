#include "ui/manager/KxLogMgr.h"

#include <exception>
#include <vector>

#include <log4cxx/appender.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/spi/loggerrepository.h>

#include <QFile>

#include "kxlib/GuardedAppender.h"

namespace ui {
namespace manager {

namespace {

const char *const kLogConfigFile = "config/client.log4cxx";

void writeBanner(const log4cxx::LoggerPtr &logger, const char *text)
{
    if (logger && logger->isEnabledFor(log4cxx::Level::getInfo()))
        logger->forcedLog(log4cxx::Level::getInfo(), text, LOG4CXX_LOCATION);
}

} // namespace

KxLogMgr::KxLogMgr() = default;

KxLogMgr::~KxLogMgr() = default;

bool KxLogMgr::init()
{
    try {
        // Relative on purpose: the Manager has made the data directory the
        // current one.
        const std::string path = QFile::encodeName(QLatin1String(kLogConfigFile)).toStdString();
        // A log on a full disk loses lines; it must not end the program.
        client2::kxlib::GuardedAppender::configure(path);
        m_rootLogger = log4cxx::Logger::getRootLogger();

        const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
        writeBanner(logger, "");
        writeBanner(logger, "***********************************");
        writeBanner(logger, "******* KX50 client started *******");
        writeBanner(logger, "***********************************");
        writeBanner(logger, "");
        return true;
    } catch (const std::exception &) {
        return false;
    } catch (...) {
        return false;
    }
}

void KxLogMgr::shutdown()
{
    // Reachable through this pointer to the end, so never a leak either.
    static auto *kept = new std::vector<log4cxx::AppenderPtr>;
    try {
        log4cxx::LoggerList loggers = log4cxx::LogManager::getLoggerRepository()->getCurrentLoggers();
        loggers.push_back(log4cxx::Logger::getRootLogger());
        for (const log4cxx::LoggerPtr &logger : loggers) {
            for (const log4cxx::AppenderPtr &appender : logger->getAllAppenders()) {
                appender->close();
                kept->push_back(appender);
            }
        }
    } catch (...) {
        // Nothing more can be logged about it.
    }
}

} // namespace manager
} // namespace ui
