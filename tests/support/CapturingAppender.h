#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>

namespace kxtest {

// The log4cxx class macros name these unqualified.
namespace helpers = log4cxx::helpers;
namespace spi = log4cxx::spi;

struct CapturedEvent
{
    std::string logger;
    int level;
    std::string message;
};

// Keeps every event it receives so tests can assert on log lines.
class CapturingAppender : public log4cxx::AppenderSkeleton
{
public:
    DECLARE_LOG4CXX_OBJECT(CapturingAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(CapturingAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void close() override {}
    bool requiresLayout() const override { return false; }

    std::vector<CapturedEvent> events() const;
    // Events whose message contains the text.
    std::vector<CapturedEvent> matching(const std::string &text) const;
    void clear();

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &pool) override;

private:
    mutable std::mutex m_mutex;
    std::vector<CapturedEvent> m_events;
};

// Attaches a capturing appender to the named loggers (all levels enabled)
// for the life of the object and detaches it afterwards.
class LogCapture
{
public:
    explicit LogCapture(std::vector<std::string> loggers = {"KxStdFile", "KxConsole", "KxDbgFile"});
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<CapturedEvent> events() const { return m_appender->events(); }
    std::vector<CapturedEvent> matching(const std::string &text) const { return m_appender->matching(text); }
    bool contains(const std::string &text) const { return !matching(text).empty(); }
    void clear() { m_appender->clear(); }

private:
    std::vector<std::string> m_loggers;
    std::shared_ptr<CapturingAppender> m_appender;
};

} // namespace kxtest
