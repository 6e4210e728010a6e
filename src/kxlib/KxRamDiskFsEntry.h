#pragma once

#include <cstdint>

namespace client2 {
namespace kxlib {

class KxRamFileSystem;
struct KxRamNode;

// A handle on one entry of the in-memory file system. Closed (no node,
// number 0, mode read) until open succeeds. Modes: 1 read, 2 write.
class KxRamDiskFsEntry
{
public:
    enum Mode : int32_t { ModeRead = 1, ModeWrite = 2 };

    // fs: the store; the process-wide one when none is given.
    explicit KxRamDiskFsEntry(KxRamFileSystem *fs = nullptr);
    virtual ~KxRamDiskFsEntry();
    KxRamDiskFsEntry(const KxRamDiskFsEntry &) = delete;
    KxRamDiskFsEntry &operator=(const KxRamDiskFsEntry &) = delete;

    virtual int32_t open(const char *path, uint32_t length, int32_t mode) = 0;
    virtual int32_t read(char *buffer, uint32_t &length) = 0;
    virtual int32_t append(const char *buffer, uint32_t &length) = 0;
    virtual int32_t seekWrite(uint32_t &position) = 0;
    virtual int32_t seekRead(uint32_t &position) = 0;
    virtual int32_t writePosition(uint32_t &position) = 0;
    virtual int32_t readPosition(uint32_t &position) = 0;
    virtual int32_t close() = 0;
    virtual int32_t remove() = 0;

    bool isOpen() const { return m_node != nullptr; }
    int32_t handleNumber() const { return m_handle; }

protected:
    // The next number of the process-wide handle counter; 0 once it wrapped.
    static int32_t takeHandleNumber();
    // Lets go of the node (open count included) and resets the handle.
    void release();
    void reset();

    KxRamFileSystem *m_fs;
    KxRamNode *m_node;
    int32_t m_handle;
    int32_t m_mode;
};

} // namespace kxlib
} // namespace client2
