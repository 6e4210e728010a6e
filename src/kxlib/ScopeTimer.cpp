/*
 * Takes the local time at construction and prints the difference at destruction.
 */
#include "kxlib/ScopeTimer.h"

#include <cstdio>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace utils {

// m_start is declared before m_name and so is set first; joining the name counts towards the
// measured time.
ScopeTimer::ScopeTimer(std::string prefix, std::string suffix)
    : m_start(boost::posix_time::microsec_clock::local_time())
    , m_name(std::move(prefix) + suffix)
{
}

ScopeTimer::~ScopeTimer()
{
    const boost::posix_time::time_duration elapsed = boost::posix_time::microsec_clock::local_time() - m_start;
    std::printf("%s %s\n", m_name.c_str(), boost::posix_time::to_simple_string(elapsed).c_str());
}

} // namespace utils
