#include "update/InstallJournal.h"

#include <QFile>

#include "kxlib/WholeFile.h"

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
    // The writer also puts the rename that makes the journal appear on the
    // disk, which must happen before any installed file is touched: a
    // journal in place but not known to be on the disk fails too, and the
    // install stops before it replaces anything.
    kxlib::FileWriteError failure;
    if (!kxlib::writeWholeFile(path, text, &failure)) {
        if (error)
            *error
                = (failure.inPlace ? QStringLiteral("journal %1 written, but not known to be on the disk: %2")
                                   : QStringLiteral("journal %1 not written: %2"))
                      .arg(path, failure.detail);
        return false;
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
