#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace kxtest {

// Whether memory freed leaves the process for the system to see. A
// sanitizer's allocator holds freed blocks back for a while (its
// quarantine): there the resident memory does not show what was given back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFreedMemoryLeaves = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kFreedMemoryLeaves = false;
#else
constexpr bool kFreedMemoryLeaves = true;
#endif
#else
constexpr bool kFreedMemoryLeaves = true;
#endif

// This process's resident memory (shared pages too: the window system's
// picture of a window lives there), in KiB; -1 when it cannot be read.
inline qint64 residentKb()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace kxtest
