/*
 * Sends the updater's messages to log4cxx. The format overloads build their text first and pass it
 * to the string overloads, which do nothing when the logger is null.
 */
#include "update/UpdateLog.h"

namespace client2 {
namespace update {

void logInfo(const log4cxx::LoggerPtr &logger, const std::string &text)
{
    if (logger)
        LOG4CXX_INFO(logger, text);
}

void logInfo(const log4cxx::LoggerPtr &logger, const boost::format &text)
{
    logInfo(logger, text.str());
}

void logError(const log4cxx::LoggerPtr &logger, const std::string &text)
{
    if (logger)
        LOG4CXX_ERROR(logger, text);
}

void logError(const log4cxx::LoggerPtr &logger, const boost::format &text)
{
    logError(logger, text.str());
}

} // namespace update
} // namespace client2
