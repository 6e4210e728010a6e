#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

namespace utils {

// Prints "name elapsed" to standard output when the scope ends.
class ScopeTimer
{
public:
    ScopeTimer(std::string prefix, std::string suffix);
    ~ScopeTimer();
    ScopeTimer(const ScopeTimer &) = delete;
    ScopeTimer &operator=(const ScopeTimer &) = delete;

private:
    boost::posix_time::ptime m_start;
    std::string m_name;
};

} // namespace utils
