/*
 * The three level methods share one helper, which finds the logger by name and hands it the text
 * only when it takes that level.
 */
#include "kxlib/LogWriter.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace client2 {
namespace kxlib {

namespace {

void write(const char *loggerName, const log4cxx::LevelPtr &level, const boost::format &text)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(loggerName);
    // Tested before text.str(), so a suppressed message costs no formatting; forcedLog does not
    // test the level again.
    if (!logger || !logger->isEnabledFor(level))
        return;
    logger->forcedLog(level, text.str(), LOG4CXX_LOCATION);
}

} // namespace

void LogWriter::debug(const boost::format &text) const
{
    write(m_loggerName, log4cxx::Level::getDebug(), text);
}

void LogWriter::info(const boost::format &text) const
{
    write(m_loggerName, log4cxx::Level::getInfo(), text);
}

void LogWriter::warn(const boost::format &text) const
{
    write(m_loggerName, log4cxx::Level::getWarn(), text);
}

} // namespace kxlib
} // namespace client2
