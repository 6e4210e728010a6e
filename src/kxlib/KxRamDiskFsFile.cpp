/*
 * Implements the file handle of the in-memory file system. open() binds the handle to a node in
 * the store, and several handles may share that node, each with its own read and write position.
 * Reads copy straight from the node's data, while writes that need a larger or new block go
 * through the store. The node's open count, raised in open(), is given back by close() or
 * remove().
 */
#include "kxlib/KxRamDiskFsFile.h"

#include <algorithm>
#include <cstring>

#include "kxlib/KxRamFileSystem.h"

namespace client2 {
namespace kxlib {

KxRamDiskFsFile::KxRamDiskFsFile(KxRamFileSystem *fs)
    : KxRamDiskFsEntry(fs)
    , m_readPosition(0)
    , m_writePosition(0)
{
}

KxRamDiskFsFile::~KxRamDiskFsFile() = default;

int32_t KxRamDiskFsFile::open(const char *path, uint32_t length, int32_t mode)
{
    // Also sets both positions to 0, so a reopened handle starts at the beginning of the file.
    close();
    const int32_t handle = takeHandleNumber();
    if (handle == 0)
        return RamFsFull;
    KxRamNode *node = nullptr;
    int32_t code = m_fs->createEntry(path, length, nullptr, 0, RamFsFile, node);
    // An existing entry opens also when the node table is full.
    if (code == RamFsExists || code == RamFsFull) {
        const int32_t found = m_fs->lookup(path, length, RamFsFile, node);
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

int32_t KxRamDiskFsFile::read(char *buffer, uint32_t &length)
{
    // The mode is a set of bits, so 3 allows reading and writing. A closed handle has mode read:
    // read() on it reports RamFsNotOpen, but append() reports RamFsBadMode.
    if ((m_mode & ModeRead) == 0)
        return RamFsBadMode;
    if (!m_node)
        return RamFsNotOpen;
    // Another handle's replace() can shrink the file below this position. Testing with >= catches
    // that and keeps the subtraction below from wrapping.
    if (m_readPosition >= m_node->size || !m_node->data)
        return RamFsEndOfFile;
    // With size 10, position 8 and length 5, two bytes are copied and length comes back as 2.
    const uint32_t count = std::min(length, m_node->size - m_readPosition);
    std::memcpy(buffer, m_node->data.get() + m_readPosition, count);
    m_readPosition += count;
    length = count;
    return RamFsOk;
}

int32_t KxRamDiskFsFile::append(const char *buffer, uint32_t &length)
{
    if ((m_mode & ModeWrite) == 0)
        return RamFsBadMode;
    if (!m_node)
        return RamFsNotOpen;
    // Sizes are 32-bit: a write that would pass 4 GiB cannot be held.
    if (length > UINT32_MAX - m_writePosition)
        return RamFsNoMemory;
    const uint32_t end = m_writePosition + length;
    if (end > m_node->size) {
        // With size 10, write position 8 and length 5, the block grows to 13 bytes. Only the first
        // 8 are carried over, because the copy below overwrites the rest.
        const int32_t code = m_fs->resizeData(*m_node, end, m_writePosition);
        if (code != RamFsOk)
            return code;
    }
    if (length != 0)
        std::memcpy(m_node->data.get() + m_writePosition, buffer, length);
    m_writePosition = end;
    return RamFsOk;
}

int32_t KxRamDiskFsFile::replace(const char *buffer, uint32_t length)
{
    if ((m_mode & ModeWrite) == 0)
        return RamFsBadMode;
    if (!m_node)
        return RamFsNotOpen;
    const int32_t code = m_fs->replaceData(*m_node, reinterpret_cast<const uint8_t *>(buffer), length);
    if (code != RamFsOk)
        return code;
    // Only this handle's positions move; other handles on the node keep theirs and see the new
    // content.
    m_readPosition = length;
    m_writePosition = length;
    return RamFsOk;
}

int32_t KxRamDiskFsFile::seekWrite(uint32_t &position)
{
    if (!m_node)
        return RamFsSeekNotOpen;
    if (position > m_node->size)
        return RamFsBeyondEnd;
    // The swap hands the old position back to the caller: seeking to 4 from 10 leaves 10 in the
    // argument. A position equal to the size is allowed.
    std::swap(position, m_writePosition);
    return RamFsOk;
}

int32_t KxRamDiskFsFile::seekRead(uint32_t &position)
{
    if (!m_node)
        return RamFsSeekNotOpen;
    if (position > m_node->size)
        return RamFsBeyondEnd;
    std::swap(position, m_readPosition);
    return RamFsOk;
}

int32_t KxRamDiskFsFile::writePosition(uint32_t &position)
{
    if (!m_node)
        return RamFsSeekNotOpen;
    position = m_writePosition;
    return RamFsOk;
}

int32_t KxRamDiskFsFile::readPosition(uint32_t &position)
{
    if (!m_node)
        return RamFsSeekNotOpen;
    position = m_readPosition;
    return RamFsOk;
}

int32_t KxRamDiskFsFile::close()
{
    release();
    m_readPosition = 0;
    m_writePosition = 0;
    return RamFsOk;
}

int32_t KxRamDiskFsFile::remove()
{
    int32_t code = RamFsOk;
    if (m_node) {
        --m_node->openCount;
        // Copied because removeNode() destroys the node that holds the name.
        const std::string name = m_node->name;
        // Cleared so that close() below does not lower the open count a second time. The handle
        // ends up closed even when the store refuses the removal, for instance with RamFsBusy.
        m_node = nullptr;
        code = m_fs->removeNode(name.data(), static_cast<uint32_t>(name.size()));
    }
    close();
    return code;
}

uint32_t KxRamDiskFsFile::size() const
{
    return m_node ? m_node->size : 0;
}

} // namespace kxlib
} // namespace client2
