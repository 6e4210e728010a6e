#pragma once

#include <string>

#include <log4cxx/appenderskeleton.h>

namespace client2 {
namespace kxlib {

// The log4cxx class macros name these unqualified.
namespace helpers = log4cxx::helpers;
namespace spi = log4cxx::spi;

// One log4cxx appender whose failures end at it. log4cxx's file appenders
// throw when their file cannot be written (a full disk, a limit on the size
// of files), through whichever code logged the line, the program's event
// loop included, and that ends the program. Guarded, the line is lost, the
// first loss of a run is said once on standard error, and the lines after
// are written once there is room again.
class GuardedAppender : public log4cxx::AppenderSkeleton
{
public:
    DECLARE_LOG4CXX_OBJECT(GuardedAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(GuardedAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    GuardedAppender() = default;
    explicit GuardedAppender(const log4cxx::AppenderPtr &guarded);

    void close() override;
    bool requiresLayout() const override { return false; }
    const log4cxx::AppenderPtr &guarded() const { return m_guarded; }

    // Every appender of every logger, the root's included, guarded in its
    // place; after the configuration is loaded. Appenders guarded already
    // stay as they are.
    static void guardAll();
    // Loads the log4cxx configuration file and guards every appender it
    // made: the one way the programs set up their log.
    static void configure(const std::string &path);

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &pool) override;

private:
    log4cxx::AppenderPtr m_guarded;
    // Lines are being lost: said once until one is written again.
    bool m_failing = false;
};

} // namespace kxlib
} // namespace client2
