#pragma once

#include <boost/format.hpp>

namespace client2 {
namespace control {

// The commanders log straight to the standard file logger, looked up by name
// at each call so a configuration loaded later takes effect.
void controlLogDebug(const boost::format &text);
void controlLogInfo(const boost::format &text);
void controlLogWarn(const boost::format &text);

// "Thread #<id>: <<operation>>" at debug level: the trace of which thread
// ran which slot or state operation.
void logThreadLine(const char *operation);

} // namespace control
} // namespace client2
