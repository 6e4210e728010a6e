#include "kxlib/WholeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace client2 {
namespace kxlib {

namespace {

bool fail(FileWriteError *error, int code, const QString &detail)
{
    if (error) {
        error->code = code;
        error->detail = code != 0 && detail.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : detail;
    }
    return false;
}

// The rename is only as safe as the folder entry that records it.
void syncFolderOf(const QString &path)
{
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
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
    return diskFull() ? QString::fromUtf8("磁盘已满") : QString::fromUtf8("无法写入");
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, FileWriteError *error, FileReaders readers)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, errno, file.errorString());
    // Narrowed on the new file before a byte of it is written.
    if (readers == FileReaders::OwnerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const int code = errno;
        file.cancelWriting();
        return fail(error, code, file.errorString());
    }
    // Qt's own commit takes a failed flush of its buffer for success and
    // puts the short file in place, so every byte is put on the disk here,
    // checked, before the commit may rename anything.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int code = errno;
        const QString detail = file.errorString();
        file.cancelWriting();
        return fail(error, code, detail);
    }
    if (::fsync(file.handle()) != 0) {
        const int code = errno;
        file.cancelWriting();
        return fail(error, code, QString());
    }
    errno = 0;
    if (!file.commit())
        return fail(error, errno, file.errorString());
    syncFolderOf(path);
    return true;
}

} // namespace kxlib
} // namespace client2
