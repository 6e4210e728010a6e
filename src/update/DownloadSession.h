#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "update/UpdateProtocol.h"

namespace client2 {
namespace update {

// The bookkeeping of one exchange with the update server: the files asked
// for and how much of each, and of all of them, has arrived.
class DownloadSession
{
public:
    enum class PieceResult {
        // The path is not among the files asked for.
        Unknown,
        Counted,
        // Counted, and it was the file's last piece.
        FileFinished
    };

    // A new exchange for these files, each asked for from its held count.
    void start(std::vector<FileInfo> needed);
    // Counts one stored piece of a needed file.
    PieceResult countPiece(const FileContent &piece);
    // The connection was lost: what was counted of this exchange is void.
    void resetTransfer();

    const FileInfo *findNeeded(const std::string &path) const;
    std::vector<FileInfo> &needed() { return m_needed; }
    const std::vector<FileInfo> &needed() const { return m_needed; }

    int filesNeeded() const { return m_filesNeeded; }
    int filesDone() const { return m_filesDone; }
    // A server repeating a last piece must not keep the exchange from ending.
    bool allFilesDone() const { return m_filesDone >= m_filesNeeded; }
    // Byte counts; the dialog's ints, clamped (the sums of a list may pass them).
    int totalExpected() const { return clamp(m_totalExpected); }
    int totalReceived() const { return clamp(m_totalReceived); }
    int currentExpected() const { return clamp(m_currentExpected); }
    int currentReceived() const { return clamp(m_currentReceived); }
    // The file whose pieces are arriving; empty between files.
    const std::string &currentPath() const { return m_currentPath; }

private:
    static int clamp(std::int64_t value);

    std::vector<FileInfo> m_needed;
    std::string m_currentPath;
    int m_filesNeeded = 0;
    int m_filesDone = 0;
    std::int64_t m_totalExpected = 0;
    std::int64_t m_totalReceived = 0;
    std::int64_t m_currentExpected = 0;
    std::int64_t m_currentReceived = 0;
};

} // namespace update
} // namespace client2
