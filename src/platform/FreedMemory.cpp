#include "platform/FreedMemory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

constexpr int kGatherMs = 1000;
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
    // A walk over the heap's free pages: the hides of a second (a burst of
    // tool tips, a page change) share one.
    QTimer::singleShot(kGatherMs, [] {
        g_pending = false;
        returnFreedMemory();
    });
}

} // namespace platform
