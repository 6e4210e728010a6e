/*
 * Replaces fsync for the whole program and makes it fail for one folder while a FolderSyncFault
 * lives. The constructor stores the paths that isFaultedFolder() checks on each call, and the
 * destructor clears them, which disarms the fault.
 */
#include "support/FolderSyncFault.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace {

std::mutex g_faultMutex;
// Empty while no fault is armed.
QByteArray g_faultFile;
QByteArray g_faultFolder;
// Atomic because fsync() raises it and failures() reads it without holding the mutex.
std::atomic<int> g_faultFailures {0};

bool isFaultedFolder(int fd)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultFile.isEmpty())
        return false;
    struct stat synced
    {
    };
    struct stat folder
    {
    };
    struct stat file
    {
    };
    // Device and inode identify the folder however it was opened. lstat() counts a symbolic link
    // as present even when its target is missing.
    return ::fstat(fd, &synced) == 0 && S_ISDIR(synced.st_mode)
        && ::stat(g_faultFolder.constData(), &folder) == 0 && synced.st_dev == folder.st_dev
        && synced.st_ino == folder.st_ino && ::lstat(g_faultFile.constData(), &file) == 0;
}

} // namespace

// The C library's fsync, unless the fault is armed for this folder.
extern "C" int fsync(int fd)
{
    if (isFaultedFolder(fd)) {
        ++g_faultFailures;
        errno = EIO;
        return -1;
    }
    using Fsync = int (*)(int);
    // RTLD_NEXT finds the definition after this one; calling fsync by name here would recurse
    // without end.
    static const Fsync next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace kxtest {

FolderSyncFault::FolderSyncFault(const QString &path)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    const QFileInfo info(path);
    g_faultFile = QFile::encodeName(info.absoluteFilePath());
    g_faultFolder = QFile::encodeName(info.absolutePath());
    g_faultFailures = 0;
}

FolderSyncFault::~FolderSyncFault()
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faultFile.clear();
    g_faultFolder.clear();
}

int FolderSyncFault::failures() const
{
    return g_faultFailures;
}

} // namespace kxtest
