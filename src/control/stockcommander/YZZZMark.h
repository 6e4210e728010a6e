#pragma once

#include <string>

namespace client2 {
namespace control {
namespace stockcommander {

// A fund transfer that waits for its outcome.
class YZZZMark
{
public:
    std::string bankNo;
    std::string detail; // empty until the outcome is known
};

} // namespace stockcommander
} // namespace control
} // namespace client2
