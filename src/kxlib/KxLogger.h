#pragma once

namespace client2 {
namespace kxlib {

// Callers hand over levels cast from plain numbers; with int as the fixed
// type every such value is a valid level, which logStandardFile ignores
// when it is outside the table, instead of undefined behaviour.
enum tagKxELogLevel : int {
    LOG_TRACE = 0,
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_WARN = 3,
    LOG_ERROR = 4,
    LOG_FATAL = 5
};

// printf-style logging to the three named log4cxx loggers. The loggers are
// looked up by name at each call so that a configuration loaded later takes
// effect at once. Formatted texts of 1024 characters or more are dropped.
class KxLogger
{
public:
    static constexpr int kBufferSize = 1024;
    static constexpr int kConsoleKey = 'Y';
    static constexpr int kDebugFileKey = 0;

    virtual ~KxLogger();

    static KxLogger &instance();

    static void logConsoleDebug(int key, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    static void logStandardFile(tagKxELogLevel level, const char *fmt, ...)
        __attribute__((format(printf, 2, 3)));
    static void logDebugFile(int key, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

private:
    KxLogger() = default;
};

} // namespace kxlib
} // namespace client2
