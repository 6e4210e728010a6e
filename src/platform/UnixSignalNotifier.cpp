#include "platform/UnixSignalNotifier.h"

#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>

namespace platform {

namespace {

// The write end for the handler; -1 while no object holds the handlers.
std::atomic<int> g_writeEnd {-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free state");

// Runs in whatever thread the kernel picked, between any two instructions:
// nothing but write(2), which is async-signal-safe, and errno kept for the
// code it interrupted. A full socket drops the byte rather than block.
extern "C" void writeSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = g_writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        const ssize_t written = ::write(fd, &byte, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

} // namespace

UnixSignalNotifier::UnixSignalNotifier(const std::vector<int> &signalNumbers, QObject *parent)
    : QObject(parent)
{
    // Close-on-exec: programs started from here (the updater) must not
    // inherit either end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_sockets) != 0) {
        qWarning("UnixSignalNotifier: no socket pair (errno %d); signals keep their default actions", errno);
        m_sockets[0] = m_sockets[1] = -1;
        return;
    }
    int none = -1;
    if (!g_writeEnd.compare_exchange_strong(none, m_sockets[1])) {
        qWarning("UnixSignalNotifier: another notifier holds the signal handlers");
        ::close(m_sockets[0]);
        ::close(m_sockets[1]);
        m_sockets[0] = m_sockets[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_sockets[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalNotifier::readPending);

    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on, rather than fail with EINTR in code
    // that never expected it.
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        struct sigaction previous = {};
        if (::sigaction(number, nullptr, &previous) != 0) {
            qWarning("UnixSignalNotifier: cannot handle signal %d (errno %d)", number, errno);
            continue;
        }
        // Ignored by whoever started the process (nohup, a shell's background
        // job): it was meant for someone else, and stays ignored.
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(number, &action, &previous) != 0) {
            qWarning("UnixSignalNotifier: cannot handle signal %d (errno %d)", number, errno);
            continue;
        }
        m_previous.emplace_back(number, previous);
    }
}

UnixSignalNotifier::~UnixSignalNotifier()
{
    // The old actions first: no new handler call can then reach the socket
    // about to close.
    restoreActions();
    if (m_notifier)
        g_writeEnd.store(-1);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : m_sockets) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void UnixSignalNotifier::restoreActions()
{
    for (const auto &saved : m_previous)
        ::sigaction(saved.first, &saved.second, nullptr);
    m_previous.clear();
}

void UnixSignalNotifier::readPending()
{
    // All that waits, before any announcement: a slot that runs an event
    // loop of its own then meets an empty socket, not the same bytes again.
    std::vector<int> received;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t count = ::read(m_sockets[0], bytes, sizeof bytes);
        if (count > 0) {
            received.insert(received.end(), bytes, bytes + count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    const QPointer<UnixSignalNotifier> alive(this);
    for (int number : received) {
        if (!alive)
            return;
        emit activated(number);
    }
}

} // namespace platform
