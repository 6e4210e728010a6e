#pragma once

#include <string>

#include <boost/format.hpp>
#include <log4cxx/logger.h>

namespace client2 {
namespace update {

// The updater logs everything through the one "KxUpdateFile" logger handed
// down from start-up.
constexpr char kUpdateLoggerName[] = "KxUpdateFile";

void logInfo(const log4cxx::LoggerPtr &logger, const std::string &text);
void logInfo(const log4cxx::LoggerPtr &logger, const boost::format &text);
void logError(const log4cxx::LoggerPtr &logger, const std::string &text);
void logError(const log4cxx::LoggerPtr &logger, const boost::format &text);

} // namespace update
} // namespace client2
