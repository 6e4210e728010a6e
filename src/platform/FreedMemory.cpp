#include "platform/FreedMemory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

bool g_pending = false;

} // namespace

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Every arena, every whole free page: handed back to the system, the
    // address space kept.
    malloc_trim(0);
#endif
}

void returnFreedMemorySoon()
{
    if (g_pending)
        return;
    g_pending = true;
    QTimer::singleShot(0, [] {
        g_pending = false;
        returnFreedMemory();
    });
}

} // namespace platform
