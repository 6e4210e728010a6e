#include "kxlib/KxRamDiskFsEntry.h"

#include "kxlib/KxRamFileSystem.h"

namespace client2 {
namespace kxlib {

KxRamDiskFsEntry::KxRamDiskFsEntry(KxRamFileSystem *fs)
    : m_fs(fs ? fs : &KxRamFileSystem::instance())
    , m_node(nullptr)
    , m_handle(0)
    , m_mode(ModeRead)
{
}

KxRamDiskFsEntry::~KxRamDiskFsEntry()
{
    // A handle that goes away open would keep its entry busy for ever.
    if (m_node)
        --m_node->openCount;
}

int32_t KxRamDiskFsEntry::takeHandleNumber()
{
    static uint32_t counter = 1;
    return static_cast<int32_t>(counter++);
}

void KxRamDiskFsEntry::release()
{
    if (m_node)
        --m_node->openCount;
    m_node = nullptr;
    reset();
}

void KxRamDiskFsEntry::reset()
{
    m_handle = 0;
    m_mode = ModeRead;
}

} // namespace kxlib
} // namespace client2
