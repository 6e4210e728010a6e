#pragma once

#include <string>

namespace client2 {
namespace update {

// The path made absolute against the process's current directory as it was
// at the first call (captured once; later changes do not move it). An empty
// path stays empty, an absolute one unchanged. Nothing is checked on disk,
// and nothing is normalised: file names may hold any byte but "/".
std::string absolutePath(const std::string &path);

// Every byte of the file into out. When it cannot be opened: a line on
// standard output, out cleared, false.
bool readWholeFile(const std::string &path, std::string &out);

// The 20 SHA-1 bytes of the file; empty when it cannot be opened or read, so
// it never equals a real digest.
std::string fileDigest(const std::string &path);

} // namespace update
} // namespace client2
