#include "update/InstallJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace client2 {
namespace update {

namespace {

const QByteArray kHeader = "kxupdate-journal 1";

// Paths as hexadecimal bytes: a file name may hold any byte but "/" and
// zero, line breaks included.
void appendLines(QByteArray &out, char kind, const QStringList &paths)
{
    for (const QString &path : paths)
        out += kind + QByteArray(" ") + QFile::encodeName(path).toHex() + '\n';
}

} // namespace

bool InstallJournal::write(const QString &path, QString *error) const
{
    QByteArray text = kHeader + '\n';
    appendLines(text, 'R', replaced);
    appendLines(text, 'C', created);
    appendLines(text, 'D', directories);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The rename that put the journal in place must reach the disk before any
    // installed file is touched.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool InstallJournal::read(const QString &path, InstallJournal &journal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.front() != kHeader)
        return false;
    InstallJournal read;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        if (line.size() < 3 || line[1] != ' ')
            return false;
        const QString value = QFile::decodeName(QByteArray::fromHex(line.mid(2)));
        switch (line[0]) {
        case 'R':
            read.replaced << value;
            break;
        case 'C':
            read.created << value;
            break;
        case 'D':
            read.directories << value;
            break;
        default:
            return false;
        }
    }
    journal = read;
    return true;
}

} // namespace update
} // namespace client2
