/*
 * Formats printf-style messages and hands them to log4cxx loggers chosen by name. The three log
 * functions first test their key or level, then format into a local buffer with formatMessage()
 * and pass the text to writeEvent() if it fits. writeEvent() finds the logger and drops the event
 * when the level is disabled there.
 */
#include "kxlib/KxLogger.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace client2 {
namespace kxlib {

namespace {

// Formats into a zeroed buffer; false when the text would not fit, in which
// case nothing is logged at all rather than a truncated line.
bool formatMessage(std::array<char, KxLogger::kBufferSize> &buffer, const char *fmt, va_list args)
{
    buffer.fill(0);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    // vsnprintf returns the length the whole text needs without its terminating zero: 1023 still
    // fits the 1024 bytes, 1024 does not. A negative value is a formatting error.
    return length >= 0 && length < KxLogger::kBufferSize;
}

void writeEvent(const char *loggerName, const log4cxx::LevelPtr &level, const char *text, const char *function,
                int line)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(loggerName);
    // forcedLog() does not test the level itself, so the test has to come first.
    if (!logger || !logger->isEnabledFor(level))
        return;
    // The recorded place is in this file, since function and line come from the log functions
    // below and not from their callers.
    logger->forcedLog(level, text, log4cxx::spi::LocationInfo(__FILE__, __FILE__, function, line));
}

log4cxx::LevelPtr levelOf(tagKxELogLevel level)
{
    switch (level) {
    case LOG_TRACE:
        return log4cxx::Level::getTrace();
    case LOG_DEBUG:
        return log4cxx::Level::getDebug();
    case LOG_INFO:
        return log4cxx::Level::getInfo();
    case LOG_WARN:
        return log4cxx::Level::getWarn();
    case LOG_ERROR:
        return log4cxx::Level::getError();
    case LOG_FATAL:
        return log4cxx::Level::getFatal();
    }
    // Reached by a number outside the enum, such as 6; the null level tells logStandardFile() to
    // drop the message.
    return log4cxx::LevelPtr();
}

} // namespace

KxLogger::~KxLogger() = default;

KxLogger &KxLogger::instance()
{
    static KxLogger logger;
    return logger;
}

void KxLogger::logConsoleDebug(int key, const char *fmt, ...)
{
    // The key is tested before any formatting, so a call with another key costs next to nothing.
    if (key != kConsoleKey)
        return;
    std::array<char, kBufferSize> buffer;
    va_list args;
    va_start(args, fmt);
    const bool fits = formatMessage(buffer, fmt, args);
    va_end(args);
    if (fits)
        writeEvent("KxConsole", log4cxx::Level::getDebug(), buffer.data(), __func__, __LINE__);
}

void KxLogger::logStandardFile(tagKxELogLevel level, const char *fmt, ...)
{
    // A level outside the table is a caller error; it is ignored rather than
    // read past the table.
    const log4cxx::LevelPtr mapped = levelOf(level);
    if (!mapped)
        return;
    std::array<char, kBufferSize> buffer;
    va_list args;
    va_start(args, fmt);
    const bool fits = formatMessage(buffer, fmt, args);
    va_end(args);
    if (fits)
        writeEvent("KxStdFile", mapped, buffer.data(), __func__, __LINE__);
}

void KxLogger::logDebugFile(int key, const char *fmt, ...)
{
    if (key != kDebugFileKey)
        return;
    std::array<char, kBufferSize> buffer;
    va_list args;
    va_start(args, fmt);
    const bool fits = formatMessage(buffer, fmt, args);
    va_end(args);
    if (fits)
        writeEvent("KxDbgFile", log4cxx::Level::getDebug(), buffer.data(), __func__, __LINE__);
}

} // namespace kxlib
} // namespace client2
