#pragma once

#include <string>

namespace client2 {
namespace net {

// Account numbers, bank numbers and passwords appear in log lines only as
// their last four characters; everything before them becomes '*'. A text of
// four characters or fewer is masked whole.
std::string maskSecret(const std::string &secret);

} // namespace net
} // namespace client2
