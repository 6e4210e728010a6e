#pragma once

#include <cstdint>

#include <boost/format.hpp>

namespace client2 {
namespace kxlib {

// Writes formatted texts to one named log4cxx logger. The logger is looked
// up at each call, so a configuration loaded later takes effect at once.
class LogWriter
{
public:
    explicit constexpr LogWriter(const char *loggerName)
        : m_loggerName(loggerName)
    {
    }

    void debug(const boost::format &text) const;
    void info(const boost::format &text) const;
    void warn(const boost::format &text) const;

private:
    const char *m_loggerName;
};

// The standard file log, where the libraries report what they drop and why.
inline constexpr LogWriter kStdFileLog("KxStdFile");

// The value that "<0x%1$X>" prints for an object in a log line.
inline std::uintptr_t objectId(const void *object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

} // namespace kxlib
} // namespace client2
