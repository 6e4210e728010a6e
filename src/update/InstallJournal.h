#pragma once

#include <QString>
#include <QStringList>

namespace client2 {
namespace update {

// What an install is about to change, written into the backup directory
// before the first installed file is touched, and removed once the new
// client program has started. Its presence at start means the last install
// did not finish and the backup must be put back.
struct InstallJournal
{
    // Relative paths of installed files being replaced; each has its copy in
    // the backup directory.
    QStringList replaced;
    // Relative paths of files the install adds.
    QStringList created;
    // Relative paths of the folders the install adds, parents first.
    QStringList directories;

    // Written whole or not at all (a temporary file renamed into place).
    bool write(const QString &path, QString *error = nullptr) const;
    // False when the file is missing or not a journal.
    static bool read(const QString &path, InstallJournal &journal);
};

} // namespace update
} // namespace client2
