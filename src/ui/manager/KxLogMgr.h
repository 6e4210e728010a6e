#pragma once

#include <log4cxx/logger.h>

namespace ui {
namespace manager {

// Configures log4cxx from "config/client.log4cxx" under the current
// directory (the data directory) and writes the start banner.
class KxLogMgr
{
public:
    KxLogMgr();
    ~KxLogMgr();

    // False when any step threw; start-up goes on either way.
    bool init();
    // At the end of the program, once no thread of ours logs any more: every
    // appender is flushed and closed. The appenders themselves are kept to
    // the end of the process: log4cxx's rolling file appender frees its
    // rolling policy with the wrong size when it is destroyed (a fault of the
    // library that AddressSanitizer reports from the exit handlers), so it is
    // never destroyed.
    static void shutdown();

private:
    log4cxx::LoggerPtr m_rootLogger;
};

} // namespace manager
} // namespace ui
