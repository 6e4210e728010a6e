#pragma once

#include <map>

#include <QByteArray>
#include <QString>

#include "canvas/manager/UserPage.h"

namespace client2 {
namespace kxlib {
struct FileWriteError;
}
} // namespace client2

// The files made of page records, "index_user.xml" and "users/login.xml":
// reading them, and writing them so that a failed save never costs the
// previous file. A path with the in-memory marker lives in the in-memory
// file system, any other on disk.
namespace canvas {
namespace manager {

// Every "page" element of the file, stored under its belongto (a later one
// replaces an earlier). A file that is there but empty or damaged is read
// from its backup when that parses, with a warning in the log. False, with a
// log line, when neither can be read; the pages are then left as they were.
bool readUserPages(const QString &path, std::map<int, UserPage> &pages);

// The document: declaration, root "root", one "page" per page in ascending
// id, indented by one blank.
QByteArray userPagesToXml(const std::map<int, UserPage> &pages);

// The backup of a settings file: the file name followed by ".bak".
QString backupPathOf(const QString &path);

// Replaces the file with the pages. The previous content is kept as the
// backup first, unless it does not parse and the backup does; the new
// content takes the file's place only once it is complete, so a failed or
// interrupted write leaves the file as it was. False, with a log line and,
// when asked for, why, when the file was not replaced, or was but its folder
// could not be synced (error->inPlace).
bool writeUserPages(const QString &path, const std::map<int, UserPage> &pages,
                    client2::kxlib::FileWriteError *error = nullptr);

} // namespace manager
} // namespace canvas
