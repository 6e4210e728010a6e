#pragma once

#include <QByteArray>
#include <QString>

namespace client2 {
namespace kxlib {

// Why a file could not be written.
struct FileWriteError
{
    // The system's error number of the step that failed; 0 when the step
    // gave none.
    int code = 0;
    // The system's own words for it, for log lines.
    QString detail;

    // No room left for the bytes: the file system or the user's quota is
    // full, or the process may not make a file that large.
    bool diskFull() const;
    // What the user is told: "磁盘已满" or "无法写入".
    QString userText() const;
};

// Who may read the file once it is written.
enum class FileReaders { Everyone, OwnerOnly };

// Replaces the file at path with bytes, whole or not at all: the bytes go to
// a new file beside it, reach the disk, and only then take the old file's
// place. On any failure (a full disk, a read-only file or folder, a folder
// that is missing) the old file stays exactly as it was, false is returned
// and, when asked for, why. An OwnerOnly file is never readable by others,
// not even while it is being written. This is the only way the programs
// write a file of their own.
bool writeWholeFile(const QString &path, const QByteArray &bytes, FileWriteError *error = nullptr,
                    FileReaders readers = FileReaders::Everyone);

} // namespace kxlib
} // namespace client2
