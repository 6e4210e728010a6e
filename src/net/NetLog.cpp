/*
 * Writes formatted debug and info lines to one named log4cxx logger.
 */
#include "net/NetLog.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace client2 {
namespace net {

namespace {

void write(const log4cxx::LevelPtr &level, const boost::format &text)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
    if (!logger || !logger->isEnabledFor(level))
        return;
    // The level was checked above, so forcedLog need not repeat it, and the text is built only
    // when wanted.
    logger->forcedLog(level, text.str(), LOG4CXX_LOCATION);
}

} // namespace

void netLogDebug(const boost::format &text)
{
    write(log4cxx::Level::getDebug(), text);
}

void netLogInfo(const boost::format &text)
{
    write(log4cxx::Level::getInfo(), text);
}

} // namespace net
} // namespace client2
