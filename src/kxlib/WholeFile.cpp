#include "kxlib/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace client2 {
namespace kxlib {

const char kNewFileSuffix[] = ".kxnew";

namespace {

// What a copy reads and writes at a time.
constexpr int kCopyBlock = 1 << 16;

// The system's words for the error number come first: Qt's own text for a
// failed flush of its buffer is "Unknown error".
bool fail(FileWriteError *error, int code, const QString &detail)
{
    if (error) {
        error->code = code;
        error->detail = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : detail;
        error->inPlace = false;
    }
    return false;
}

// The rename is only as safe as the folder entry that records it: until the
// folder is on the disk, a crash of the machine may bring the old file back,
// or none. A caller that goes on only once the file is there (an install
// after its journal) must hear of it. A file system that keeps no folders to
// sync (EINVAL) leaves nothing more to do.
bool syncFolderOf(const QString &path, FileWriteError *error)
{
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return fail(error, errno, QString());
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    const int code = errno;
    ::close(folder);
    return synced || fail(error, code, QString());
}

// After the swap: the new file is in place whatever the folder's sync says.
bool syncFolderAfterSwap(const QString &path, FileWriteError *error)
{
    if (syncFolderOf(path, error))
        return true;
    if (error)
        error->inPlace = true;
    return false;
}

bool writeAll(QFileDevice &file, const char *data, qint64 size, FileWriteError *error)
{
    errno = 0;
    if (file.write(data, size) == size)
        return true;
    return fail(error, errno, file.errorString());
}

// Sets the new file's permission bits; false with errno set when it cannot.
using SetMode = std::function<bool(QFileDevice &)>;
// Writes the new file's bytes; false, with why, when they could not all be
// written.
using Fill = std::function<bool(QFileDevice &, FileWriteError *)>;

// Puts every byte of the new file on the disk, checked: Qt's own commit
// takes a failed flush of its buffer for success and puts the short file in
// place, so nothing may be renamed before this has succeeded. A narrowing
// set before the bytes keeps them from others while they are written; a mode
// set after them keeps its set-id bits, which a write by anyone but the
// superuser clears.
bool writeOut(QFileDevice &file, const SetMode &beforeBytes, const Fill &fill, const SetMode &afterBytes,
              FileWriteError *error)
{
    errno = 0;
    if (beforeBytes && !beforeBytes(file))
        return fail(error, errno, QString());
    if (!fill(file, error))
        return false;
    errno = 0;
    if (!file.flush())
        return fail(error, errno, file.errorString());
    errno = 0;
    if (afterBytes && !afterBytes(file))
        return fail(error, errno, QString());
    if (::fsync(file.handle()) != 0)
        return fail(error, errno, QString());
    return true;
}

} // namespace

bool FileWriteError::diskFull() const
{
    // EFBIG: a file-size limit on the process fails the write as a full
    // disk does, and leaves as little room.
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

QString FileWriteError::userText() const
{
    if (inPlace)
        return QString::fromUtf8("已写入，未能确认存盘");
    return diskFull() ? QString::fromUtf8("磁盘已满") : QString::fromUtf8("无法写入");
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, FileWriteError *error, FileReaders readers)
{
    SetMode ownerOnly;
    if (readers == FileReaders::OwnerOnly)
        ownerOnly = [](QFileDevice &file) {
            return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
    // A file that may not be written is not replaced either, judged with the
    // rights the process writes with: Qt's own check asks for the real
    // user's, which a process with narrowed rights does not have.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return fail(error, errno, QString());
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, errno, file.errorString());
    const auto fill = [&bytes](QFileDevice &out, FileWriteError *failure) {
        return writeAll(out, bytes.constData(), bytes.size(), failure);
    };
    if (!writeOut(file, ownerOnly, fill, SetMode(), error)) {
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit())
        return fail(error, errno, file.errorString());
    return syncFolderAfterSwap(path, error);
}

bool writeWholeFile(const QString &path, QIODevice &source, unsigned mode, FileWriteError *error)
{
    const QString temp = path + QLatin1String(kNewFileSuffix);
    // A leftover of an interrupted run goes first: a new file is never
    // written through whatever stands at its name.
    QFile::remove(temp);
    QFile file(temp);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, errno, file.errorString());
    const auto setMode
        = [mode](QFileDevice &out) { return ::fchmod(out.handle(), mode_t(mode & 07777)) == 0; };
    const auto copy = [&source](QFileDevice &out, FileWriteError *failure) {
        QByteArray block(kCopyBlock, Qt::Uninitialized);
        for (;;) {
            errno = 0;
            const qint64 count = source.read(block.data(), block.size());
            if (count < 0)
                return fail(failure, errno, source.errorString());
            if (count == 0)
                return true;
            if (!writeAll(out, block.constData(), count, failure))
                return false;
        }
    };
    const bool written = writeOut(file, SetMode(), copy, setMode, error);
    file.close();
    if (!written) {
        QFile::remove(temp);
        return false;
    }
    // rename(2) takes the name itself: a link standing there is replaced,
    // never followed.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        QFile::remove(temp);
        return fail(error, code, QString());
    }
    return syncFolderAfterSwap(path, error);
}

} // namespace kxlib
} // namespace client2
