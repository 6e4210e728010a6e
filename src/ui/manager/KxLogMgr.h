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

private:
    log4cxx::LoggerPtr m_rootLogger;
};

} // namespace manager
} // namespace ui
