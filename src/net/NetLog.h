#pragma once

#include <cstdint>

#include <boost/format.hpp>

namespace client2 {
namespace net {

// The network classes log straight to the standard file logger, looked up by
// name at each call so a configuration loaded later takes effect.
void netLogDebug(const boost::format &text);
void netLogInfo(const boost::format &text);

// The value that "<0x%1$X>" prints for an object.
inline std::uintptr_t objectId(const void *object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

} // namespace net
} // namespace client2
