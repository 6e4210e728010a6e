/*
 * Keeps the progress counts of one download exchange. start takes over the list and zeroes the
 * counters, countPiece then moves them on for each stored piece, and resetTransfer voids the
 * progress after a lost connection. Sums are kept in 64 bits and clamped only when handed out as
 * ints.
 */
#include "update/DownloadSession.h"

#include <algorithm>
#include <limits>

namespace client2 {
namespace update {

void DownloadSession::start(std::vector<FileInfo> needed)
{
    m_needed = std::move(needed);
    m_filesNeeded = int(m_needed.size());
    m_filesDone = 0;
    m_totalExpected = 0;
    m_totalReceived = 0;
    m_currentExpected = 0;
    m_currentReceived = 0;
    m_currentPath.clear();
    // Only the missing part counts: a file of 1000 bytes with 400 held adds 600.
    for (const FileInfo &info : m_needed)
        m_totalExpected += std::int64_t(info.size) - info.held;
}

DownloadSession::PieceResult DownloadSession::countPiece(const FileContent &piece)
{
    auto entry = std::find_if(m_needed.begin(), m_needed.end(),
                              [&piece](const FileInfo &info) { return info.path == piece.path; });
    if (entry == m_needed.end())
        return PieceResult::Unknown;
    if (piece.path != m_currentPath) {
        // The file's first piece in this exchange.
        m_currentExpected = std::int64_t(entry->size) - entry->held;
        m_currentPath = piece.path;
        m_currentReceived = 0;
    }
    const std::int64_t n = std::int64_t(piece.data.size());
    // The held count in the list itself grows, so it gives the amount present before the next
    // piece.
    entry->held = clamp(std::int64_t(entry->held) + n);
    m_totalReceived += n;
    m_currentReceived += n;
    if (piece.lastPiece == 0)
        return PieceResult::Counted;
    // Only the path is cleared; the current byte counts stay, so the caller can still show the
    // finished file's final progress.
    m_currentPath.clear();
    ++m_filesDone;
    return PieceResult::FileFinished;
}

void DownloadSession::resetTransfer()
{
    m_filesDone = 0;
    m_currentReceived = 0;
    m_totalReceived = 0;
    m_currentPath.clear();
}

const FileInfo *DownloadSession::findNeeded(const std::string &path) const
{
    for (const FileInfo &info : m_needed) {
        if (info.path == path)
            return &info;
    }
    return nullptr;
}

int DownloadSession::clamp(std::int64_t value)
{
    // A sum of 3000000000 comes out as 2147483647 instead of wrapping to a negative number.
    return int(std::max<std::int64_t>(std::numeric_limits<int>::min(),
                                      std::min<std::int64_t>(std::numeric_limits<int>::max(), value)));
}

} // namespace update
} // namespace client2
