#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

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
    // The new file had already taken the old one's place, whole, when the
    // write failed: only the folder entry that records the swap could not
    // be put on the disk, so a crash of the machine may still bring the old
    // file back. False for every failure before the swap, which leaves the
    // old file exactly as it was.
    bool inPlace = false;

    // No room left for the bytes: the file system or the user's quota is
    // full, or the process may not make a file that large.
    bool diskFull() const;
    // What the user is told: "磁盘已满" or "无法写入", or for a file in
    // place "已写入，未能确认存盘".
    QString userText() const;
};

// Who may read the file once it is written.
enum class FileReaders { Everyone, OwnerOnly };

// Replaces the file at path with bytes, whole or not at all: the bytes go to
// a new file beside it, reach the disk, and only then take the old file's
// place, and the folder that records the swap reaches the disk too. On any
// failure before the swap (a full disk, a read-only file or folder, a folder
// that is missing) the old file stays exactly as it was, false is returned
// and, when asked for, why. A folder that cannot be put on the disk after
// the swap (a failing disk, a folder that may be written but not read)
// fails the write as well, with error->inPlace set: the new file is in
// place, whole, but a crash of the machine may still bring the old one back,
// so nothing that must come after it on the disk may go on. An OwnerOnly
// file is never readable by others, not even while it is being written.
// This is the only way the programs write a file of their own.
bool writeWholeFile(const QString &path, const QByteArray &bytes, FileWriteError *error = nullptr,
                    FileReaders readers = FileReaders::Everyone);

// The same for a file an install puts in place, with the bytes read from
// source to its end a block at a time, so that a file of any size (a
// program) is never held in memory whole. The new file gets exactly the
// permission bits mode (07777: the set-id and sticky bits too), whatever the
// umask and the old file's. It is written beside path under path +
// kNewFileSuffix, and a symbolic link at path is replaced by it, never
// followed. A source that cannot be read fails the write; error then holds
// the source's reason.
bool writeWholeFile(const QString &path, QIODevice &source, unsigned mode, FileWriteError *error = nullptr);

// Ends the name of the file an install writes before it takes its place; an
// interrupted install leaves it behind.
extern const char kNewFileSuffix[];

} // namespace kxlib
} // namespace client2
