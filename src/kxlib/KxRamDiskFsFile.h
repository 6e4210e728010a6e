#pragma once

#include "kxlib/KxRamDiskFsEntry.h"

namespace client2 {
namespace kxlib {

// A file handle: opening creates a missing file; reads and appends move
// their own positions.
class KxRamDiskFsFile : public KxRamDiskFsEntry
{
public:
    explicit KxRamDiskFsFile(KxRamFileSystem *fs = nullptr);
    ~KxRamDiskFsFile() override;

    int32_t open(const char *path, uint32_t length, int32_t mode) override;
    int32_t read(char *buffer, uint32_t &length) override;
    // Writes at the write position; bytes beyond the written ones stay.
    int32_t append(const char *buffer, uint32_t &length) override;
    int32_t seekWrite(uint32_t &position) override;
    int32_t seekRead(uint32_t &position) override;
    int32_t writePosition(uint32_t &position) override;
    int32_t readPosition(uint32_t &position) override;
    int32_t close() override;
    int32_t remove() override;

    // The node's size; 0 while closed.
    uint32_t size() const;
    // Replaces the whole content with the bytes. The new content is made
    // before the old is dropped, so a failure leaves the file as it was.
    // Both positions move to the end of the new content.
    int32_t replace(const char *buffer, uint32_t length);

private:
    uint32_t m_readPosition;
    uint32_t m_writePosition;
};

} // namespace kxlib
} // namespace client2
