#pragma once

#include <QByteArray>
#include <QString>

namespace kxtest {

// While it lives, fsync(2) of the folder that holds path fails with EIO, as
// on a disk that fails the write, once path is there: the sync that records
// path's arrival fails, and those before it do not. Every other file and
// folder syncs as ever. A program links support's folder sync fault object
// to use it (it replaces the C library's fsync for the whole program).
class FolderSyncFault
{
public:
    explicit FolderSyncFault(const QString &path);
    ~FolderSyncFault();
    FolderSyncFault(const FolderSyncFault &) = delete;
    FolderSyncFault &operator=(const FolderSyncFault &) = delete;

    // How many syncs it failed so far.
    int failures() const;
};

} // namespace kxtest
