/*
 * Frees the two contexts kept per thread first and stops OpenSSL's thread state last.
 */
#include "cipher/ThreadState.h"

#include <openssl/crypto.h>

#include "cipher/AESCrypt.h"
#include "cipher/Sha1Digest.h"

namespace kxcipher {

void releaseThreadState()
{
    net::tool::AESCrypt::releaseThreadContext();
    sha1ReleaseThreadContext();
    OPENSSL_thread_stop();
}

} // namespace kxcipher
