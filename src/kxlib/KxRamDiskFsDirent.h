#pragma once

#include <vector>

#include "kxlib/KxRamDiskFsEntry.h"

namespace client2 {
namespace kxlib {

// A directory handle: opening creates a missing directory; the byte
// operations do not apply (99).
class KxRamDiskFsDirent : public KxRamDiskFsEntry
{
public:
    explicit KxRamDiskFsDirent(KxRamFileSystem *fs = nullptr);
    ~KxRamDiskFsDirent() override;

    int32_t open(const char *path, uint32_t length, int32_t mode) override;
    int32_t read(char *buffer, uint32_t &length) override;
    int32_t append(const char *buffer, uint32_t &length) override;
    int32_t seekWrite(uint32_t &position) override;
    int32_t seekRead(uint32_t &position) override;
    int32_t writePosition(uint32_t &position) override;
    int32_t readPosition(uint32_t &position) override;
    int32_t close() override;
    // Keeps the handle open when the store refuses the removal.
    int32_t remove() override;

    // Opens the directory, creating missing ancestors first.
    int32_t openWithParents(const char *path, uint32_t length, int32_t mode);
    int32_t list(std::vector<KxRamNode *> &out);

private:
    int32_t openWith(bool withParents, const char *path, uint32_t length, int32_t mode);
};

} // namespace kxlib
} // namespace client2
