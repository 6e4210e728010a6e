/*
 * Collects log events in memory behind a mutex, so a test can query them while other threads still
 * log: LogCapture attaches one shared appender to its loggers, log4cxx delivers through append(),
 * and the queries return copies.
 */
#include "support/CapturingAppender.h"

#include <log4cxx/level.h>

using kxtest::CapturingAppender;
IMPLEMENT_LOG4CXX_OBJECT(CapturingAppender)

namespace kxtest {

std::vector<CapturedEvent> CapturingAppender::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made before the lock is released, so the caller's list stays fixed while logging
    // goes on.
    return m_events;
}

std::vector<CapturedEvent> CapturingAppender::matching(const std::string &text) const
{
    std::vector<CapturedEvent> found;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const CapturedEvent &event : m_events) {
        if (event.message.find(text) != std::string::npos)
            found.push_back(event);
    }
    return found;
}

void CapturingAppender::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

void CapturingAppender::append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The level and the rendered text are taken out at once, so no log4cxx event is kept.
    m_events.push_back({event->getLoggerName(), event->getLevel()->toInt(), event->getRenderedMessage()});
}

LogCapture::LogCapture(std::vector<std::string> loggers)
    : m_loggers(std::move(loggers))
    , m_appender(std::make_shared<CapturingAppender>())
{
    for (const std::string &name : m_loggers) {
        log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(name);
        logger->setLevel(log4cxx::Level::getAll());
        logger->addAppender(m_appender);
    }
}

LogCapture::~LogCapture()
{
    // The loggers outlive this object, so each has to let go of the appender.
    for (const std::string &name : m_loggers)
        log4cxx::Logger::getLogger(name)->removeAppender(m_appender);
}

} // namespace kxtest
