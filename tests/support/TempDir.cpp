/*
 * File helpers for tests that report failure through their return value: false, an empty array or
 * 0. An empty result from readFile therefore also stands for a file that could not be opened.
 */
#include "support/TempDir.h"

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kxtest {

std::string TempDirTest::dirWithSlash() const
{
    return (m_dir.path() + QLatin1Char('/')).toStdString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // With from "/a" and to "/x", "/a/b/c" goes to "/x/b/c"; both need to agree on a trailing
        // slash.
        const QString target = to + source.mid(from.size());
        // QFile::copy does not overwrite, so an existing target ends the copying with false; files
        // copied before it stay.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

unsigned fileMode(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // Drops the file type bits: 0100644 gives 0644.
    return status.st_mode & 0777;
}

} // namespace kxtest
