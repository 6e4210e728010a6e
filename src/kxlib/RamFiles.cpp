/*
 * Reads, writes and lists entries of the in-memory file system through handles that live no longer
 * than one call. Each path first loses its marker and backslashes and becomes UTF-8, so marked and
 * unmarked forms reach the same entry. Listings of files and of directories share one helper that
 * differs only in the kind it keeps.
 */
#include "kxlib/RamFiles.h"

#include <vector>

#include "kxlib/KxRamDiskFsDirent.h"
#include "kxlib/KxRamDiskFsFile.h"
#include "kxlib/KxRamFileSystem.h"

namespace client2 {
namespace kxlib {

namespace {

// Names in the store are UTF-8, the process's code page for file names.
QByteArray storeName(const QString &path)
{
    return stripRamMarker(path).toUtf8();
}

uint32_t lengthOf(const QByteArray &bytes)
{
    return static_cast<uint32_t>(bytes.size());
}

QVector<QString> listKind(const QString &dir, uint32_t kind, KxRamFileSystem *fs)
{
    KxRamFileSystem &store = fs ? *fs : KxRamFileSystem::instance();
    const QByteArray name = storeName(dir);
    std::vector<KxRamNode *> nodes;
    // Tests for components rather than for one spelling: "", "/" and "ram:/" all name the root.
    if (KxRamFileSystem::splitRamPath(name.constData(), lengthOf(name)).empty()) {
        // The root is no entry a handle can open; its listing is read as is.
        store.listDirectory(name.constData(), lengthOf(name), nodes);
    } else {
        KxRamDiskFsDirent dirent(&store);
        if (dirent.open(name.constData(), lengthOf(name),
                        KxRamDiskFsEntry::ModeRead | KxRamDiskFsEntry::ModeWrite)
            != RamFsOk)
            return {};
        dirent.list(nodes);
        dirent.close();
    }
    QVector<QString> names;
    for (const KxRamNode *node : nodes) {
        // A listing mixes files and directories, so the kind is sorted out here. The node's name
        // is already the whole path given at creation and needs no directory in front.
        if (node->kind == kind)
            names.append(QString::fromUtf8(node->name.data(), static_cast<int>(node->name.size())));
    }
    return names;
}

} // namespace

bool isRamPath(const QString &path)
{
    return path.startsWith(QLatin1String(kRamPathMarker));
}

QString toRamPath(const QString &ramPath)
{
    // "/users/a" becomes "ram:/users/a"; a path with the marker is returned unchanged, so applying
    // this twice does no harm.
    return isRamPath(ramPath) ? ramPath : QLatin1String(kRamPathMarker) + ramPath;
}

QString stripRamMarker(const QString &path)
{
    // sizeof counts the terminating zero of the marker, hence the 1 taken off: four characters are
    // skipped.
    QString bare = isRamPath(path) ? path.mid(static_cast<int>(sizeof(kRamPathMarker) - 1)) : path;
    bare.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return bare;
}

bool ramMkdir(const QString &path, KxRamFileSystem *fs)
{
    const QByteArray name = storeName(path);
    KxRamDiskFsDirent dirent(fs);
    dirent.openWithParents(name.constData(), lengthOf(name),
                           KxRamDiskFsEntry::ModeRead | KxRamDiskFsEntry::ModeWrite);
    dirent.close();
    return true;
}

bool ramWriteFile(const QString &path, const QByteArray &bytes, KxRamFileSystem *fs)
{
    KxRamFileSystem &store = fs ? *fs : KxRamFileSystem::instance();
    const QByteArray name = storeName(path);
    KxRamNode *existing = nullptr;
    // Asked before the open, which creates a missing file; afterwards a new file could not be told
    // from an old one.
    const bool existed = store.lookup(name.constData(), lengthOf(name), RamFsFile, existing) == RamFsOk;

    KxRamDiskFsFile file(&store);
    if (file.open(name.constData(), lengthOf(name), KxRamDiskFsEntry::ModeWrite) != RamFsOk)
        return false;
    if (file.replace(bytes.constData(), lengthOf(bytes)) != RamFsOk) {
        // After a failed replace an old file is only closed and keeps its content, while one that
        // this call created is removed, so no empty entry stays behind.
        if (existed)
            file.close();
        else
            file.remove();
        return false;
    }
    file.close();
    return true;
}

bool ramReadFile(const QString &path, QByteArray &out, KxRamFileSystem *fs)
{
    const QByteArray name = storeName(path);
    KxRamDiskFsFile file(fs);
    if (file.open(name.constData(), lengthOf(name), KxRamDiskFsEntry::ModeRead) != RamFsOk)
        return false;
    out.resize(static_cast<int>(file.size()));
    uint32_t length = lengthOf(out);
    // An empty file skips the read. Both it and a failed read leave out empty, and the function
    // still returns true, because the result tells only whether the file could be opened.
    if (length == 0 || file.read(out.data(), length) != RamFsOk)
        length = 0;
    out.resize(static_cast<int>(length));
    file.close();
    return true;
}

QVector<QString> ramListFiles(const QString &dir, KxRamFileSystem *fs)
{
    return listKind(dir, RamFsFile, fs);
}

QVector<QString> ramListDirs(const QString &dir, KxRamFileSystem *fs)
{
    return listKind(dir, RamFsDirectory, fs);
}

} // namespace kxlib
} // namespace client2
