#pragma once

#include <string>

namespace client2 {
namespace update {

// The file name of the client program's executable, in the local code page:
// the single-instance name of the updater and the program it ends and starts
// again. Written once at start-up, before any other thread exists.
void setClientExeName(const std::string &name);
const std::string &clientExeName();

} // namespace update
} // namespace client2
