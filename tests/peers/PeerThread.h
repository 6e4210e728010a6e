#pragma once

#include <openssl/crypto.h>

#include <QObject>
#include <QThread>

namespace kxpeer {

// Starts a peer's thread so that it gives back OpenSSL's state of the thread
// (random generators, error queue) as it finishes, before wait() returns:
// a test process may exit while the thread is still being torn down, and the
// library stops watching threads at exit.
inline void startPeerThread(QThread &thread, const char *name)
{
    thread.setObjectName(name);
    QObject::connect(
        &thread, &QThread::finished, &thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
    thread.start();
}

} // namespace kxpeer
