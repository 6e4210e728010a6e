#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace client2 {
namespace kxlib {

class KxRamFileSystem;

// Every absolute disk path begins with "/", so a path that can name either a
// disk file or a file of the in-memory file system carries this prefix when
// it is in memory: "ram:/users/alice/ui_config.xml". It is the only marker;
// nothing else decides.
constexpr char kRamPathMarker[] = "ram:";

bool isRamPath(const QString &path);
// The in-memory path with the marker in front (kept when already there).
QString toRamPath(const QString &ramPath);
// The in-memory path without the marker, with "\" turned into "/".
QString stripRamMarker(const QString &path);

// The file functions of the rest of the program. Paths may carry the marker
// or not; the store keeps names without it. They work on the process-wide
// store unless one is given.

// Creates the directory and its missing ancestors; always true.
bool ramMkdir(const QString &path, KxRamFileSystem *fs = nullptr);
// Replaces the file's content, creating the file when missing. The new
// content is in place before the old goes: a failed write leaves an existing
// file as it was, and creates nothing.
bool ramWriteFile(const QString &path, const QByteArray &bytes, KxRamFileSystem *fs = nullptr);
// False when the file cannot be opened; a missing file in an existing
// directory is created empty and reads as no bytes.
bool ramReadFile(const QString &path, QByteArray &out, KxRamFileSystem *fs = nullptr);
// Full paths of the files (directories) directly in dir, in name order; a
// missing dir is created when its parent exists. Empty when it cannot be
// opened.
QVector<QString> ramListFiles(const QString &dir, KxRamFileSystem *fs = nullptr);
QVector<QString> ramListDirs(const QString &dir, KxRamFileSystem *fs = nullptr);

} // namespace kxlib
} // namespace client2
