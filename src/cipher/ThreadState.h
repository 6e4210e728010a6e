#pragma once

namespace kxcipher {

// Gives back what the calling thread holds of the crypto library: the
// deciphering and digest contexts kept per thread, and OpenSSL's own state
// of the thread (its random generators, its error queue). For a thread about
// to end: OpenSSL frees that state only when the thread is gone, and a thread
// still ending as the process exits loses it, since the library's exit
// handler stops watching threads first. Anything the thread uses afterwards
// is made again.
void releaseThreadState();

} // namespace kxcipher
