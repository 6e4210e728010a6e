#pragma once

#include <string>

#include <QString>

namespace client2 {
namespace update {

// Names the updater keeps for itself inside the install directory.
extern const char kTempFolder[];
extern const char kBackupFolder[];

// A list path the updater will act on: it begins with "/", names a file (no
// trailing "/"), holds no "\" (a plain character in Linux file names, so it
// cannot stand for a separator), no zero byte and no "." or ".." component,
// and does not reach into the updater's own temporary or backup folder.
bool isSafeListPath(const std::string &path);

// The list path (wire text, GBK) as a relative local path without its
// leading "/". Only for paths isSafeListPath accepts.
QString localRelativePath(const std::string &path);

// root/relative when nothing that already exists on the way leads out of
// root through a symbolic link (the file itself included); empty otherwise.
// The root may itself be reached through links.
QString resolveInside(const QString &root, const QString &relative);

} // namespace update
} // namespace client2
