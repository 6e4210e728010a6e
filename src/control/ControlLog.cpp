/*
 * Writes formatted lines to the log4cxx logger KxStdFile: the level functions and the thread trace
 * all end in write, which drops a line whose level is off.
 */
#include "control/ControlLog.h"

#include <cstdint>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

#include <QThread>

namespace client2 {
namespace control {

namespace {

void write(const log4cxx::LevelPtr &level, const boost::format &text)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
    // The level is tested before text.str(), so a disabled line is never rendered; forcedLog does
    // not test it again.
    if (!logger || !logger->isEnabledFor(level))
        return;
    logger->forcedLog(level, text.str(), LOG4CXX_LOCATION);
}

} // namespace

void controlLogDebug(const boost::format &text)
{
    write(log4cxx::Level::getDebug(), text);
}

void controlLogInfo(const boost::format &text)
{
    write(log4cxx::Level::getInfo(), text);
}

void controlLogWarn(const boost::format &text)
{
    write(log4cxx::Level::getWarn(), text);
}

void logThreadLine(const char *operation)
{
    // Cast to an integer, the handle prints as a decimal number.
    const auto id = reinterpret_cast<std::uintptr_t>(QThread::currentThreadId());
    controlLogDebug(boost::format("Thread #%1%: <<%2%>>") % id % operation);
}

} // namespace control
} // namespace client2
