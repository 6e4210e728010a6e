/*
 * Wraps log appenders so that a standard exception thrown while a line is written stops here
 * instead of reaching the code that logged it. configure() loads the properties file, then
 * guardAll() swaps the appenders held by the loggers for wrappers. From then on a line passes from
 * its logger through append() to the wrapped appender.
 */
#include "kxlib/GuardedAppender.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/loggerrepository.h>

using client2::kxlib::GuardedAppender;
IMPLEMENT_LOG4CXX_OBJECT(GuardedAppender)

namespace client2 {
namespace kxlib {

GuardedAppender::GuardedAppender(const log4cxx::AppenderPtr &guarded)
    : m_guarded(guarded)
{
    setName(guarded->getName());
}

void GuardedAppender::close()
{
    try {
        m_guarded->close();
    } catch (...) {
        // Closing a file that could not be written fails the same way.
    }
}

void GuardedAppender::append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &pool)
{
    // Called under this appender's own lock, one line at a time.
    try {
        m_guarded->doAppend(event, pool);
        // Reached only when doAppend() did not throw, so a written line ends the run of losses and
        // the next failure is reported again.
        m_failing = false;
    } catch (const std::exception &failure) {
        if (!m_failing)
            std::fprintf(stderr, "kxlib: log lines lost, the log cannot be written: %s\n", failure.what());
        m_failing = true;
    }
}

void GuardedAppender::configure(const std::string &path)
{
    log4cxx::PropertyConfigurator::configure(log4cxx::File(path));
    guardAll();
}

void GuardedAppender::guardAll()
{
    log4cxx::LoggerList loggers = log4cxx::LogManager::getLoggerRepository()->getCurrentLoggers();
    // getCurrentLoggers() leaves the root logger out, so it is added by hand.
    loggers.push_back(log4cxx::Logger::getRootLogger());
    // An appender several loggers share keeps one guard.
    std::map<log4cxx::AppenderPtr, log4cxx::AppenderPtr> guards;
    for (const log4cxx::LoggerPtr &logger : loggers) {
        for (const log4cxx::AppenderPtr &appender : logger->getAllAppenders()) {
            if (log4cxx::cast<GuardedAppender>(appender))
                continue;
            // The lookup makes an empty slot for an appender met for the first time, and the
            // reference lets the next lines fill it; a second logger with the same appender finds
            // the guard already there.
            log4cxx::AppenderPtr &guard = guards[appender];
            if (!guard)
                guard = std::make_shared<GuardedAppender>(appender);
            logger->removeAppender(appender);
            logger->addAppender(guard);
        }
    }
}

} // namespace kxlib
} // namespace client2
