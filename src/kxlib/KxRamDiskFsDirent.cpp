/*
 * Implements the directory handle of the in-memory file system. Opening creates the directory in
 * the store or finds the existing one, then binds the handle to its node and raises the node's
 * open count. That count makes the store refuse removal, so close() and remove() have to give it
 * back. The byte operations just return an error code.
 */
#include "kxlib/KxRamDiskFsDirent.h"

#include "kxlib/KxRamFileSystem.h"

namespace client2 {
namespace kxlib {

KxRamDiskFsDirent::KxRamDiskFsDirent(KxRamFileSystem *fs)
    : KxRamDiskFsEntry(fs)
{
}

KxRamDiskFsDirent::~KxRamDiskFsDirent() = default;

int32_t KxRamDiskFsDirent::open(const char *path, uint32_t length, int32_t mode)
{
    return openWith(false, path, length, mode);
}

int32_t KxRamDiskFsDirent::openWithParents(const char *path, uint32_t length, int32_t mode)
{
    return openWith(true, path, length, mode);
}

int32_t KxRamDiskFsDirent::openWith(bool withParents, const char *path, uint32_t length, int32_t mode)
{
    // Closing first gives back the old node's count; if the open then fails, the handle is left
    // closed.
    close();
    const int32_t handle = takeHandleNumber();
    if (handle == 0)
        return RamFsFull;
    KxRamNode *node = nullptr;
    int32_t code = withParents ? m_fs->createEntryWithParents(path, length, nullptr, 0, RamFsDirectory, node)
                               : m_fs->createEntry(path, length, nullptr, 0, RamFsDirectory, node);
    // An existing entry opens also when the node table is full.
    if (code == RamFsExists || code == RamFsFull) {
        const int32_t found = m_fs->lookup(path, length, RamFsDirectory, node);
        // The lookup decides in both cases, except that a missing entry in a full table is
        // reported as full. A name held by a file comes back as RamFsExists.
        code = (code == RamFsFull && found == RamFsMissing) ? RamFsFull : found;
    }
    if (code != RamFsOk)
        return code;
    m_node = node;
    m_handle = handle;
    m_mode = mode;
    ++m_node->openCount;
    return RamFsOk;
}

int32_t KxRamDiskFsDirent::read(char *, uint32_t &)
{
    return RamFsNotAFile;
}

int32_t KxRamDiskFsDirent::append(const char *, uint32_t &)
{
    return RamFsNotAFile;
}

int32_t KxRamDiskFsDirent::seekWrite(uint32_t &)
{
    return RamFsNotAFile;
}

int32_t KxRamDiskFsDirent::seekRead(uint32_t &)
{
    return RamFsNotAFile;
}

int32_t KxRamDiskFsDirent::writePosition(uint32_t &)
{
    return RamFsNotAFile;
}

int32_t KxRamDiskFsDirent::readPosition(uint32_t &)
{
    return RamFsNotAFile;
}

int32_t KxRamDiskFsDirent::close()
{
    release();
    return RamFsOk;
}

int32_t KxRamDiskFsDirent::remove()
{
    if (!m_node)
        return RamFsOk;
    // removeNode() refuses a node with a count above zero, so this handle's own share is taken off
    // first and put back if the removal fails.
    --m_node->openCount;
    // The name passed belongs to the node being removed; removeNode() is done with it before it
    // destroys the node.
    const int32_t code = m_fs->removeNode(m_node->name.data(), static_cast<uint32_t>(m_node->name.size()));
    if (code != RamFsOk) {
        ++m_node->openCount;
        return code;
    }
    // The node is gone, so the pointer is dropped directly; release() would still write to its
    // open count.
    m_node = nullptr;
    reset();
    return RamFsOk;
}

int32_t KxRamDiskFsDirent::list(std::vector<KxRamNode *> &out)
{
    // A closed handle lists nothing and still reports success.
    if (!m_node)
        return RamFsOk;
    return m_fs->listDirectory(m_node->name.data(), static_cast<uint32_t>(m_node->name.size()), out);
}

} // namespace kxlib
} // namespace client2
