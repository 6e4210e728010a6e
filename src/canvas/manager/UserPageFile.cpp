#include "canvas/manager/UserPageFile.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>

#include "kxlib/KxLogger.h"
#include "kxlib/RamFiles.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/ConfigFiles.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

namespace {

using client2::kxlib::KxLogger;

// The current content of the file; false when there is none to keep.
bool previousContent(const QString &path, QByteArray &bytes)
{
    if (client2::kxlib::isRamPath(path))
        return client2::kxlib::ramReadFile(path, bytes) && !bytes.isEmpty();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return !bytes.isEmpty();
}

// An in-memory file that was never written reads as an empty one, so there
// every path is there.
bool isThere(const QString &path)
{
    return client2::kxlib::isRamPath(path) || QFileInfo::exists(path);
}

// A whole backup is never given up for a content that does not parse; a
// damaged one is kept where there is nothing better, for a person to mend.
bool worthKeeping(const QString &path, const QByteArray &previous)
{
    if (QDomDocument().setContent(previous))
        return true;
    QByteArray backup;
    return !previousContent(backupPathOf(path), backup) || !QDomDocument().setContent(backup);
}

} // namespace

bool readUserPages(const QString &path, std::map<int, UserPage> &pages)
{
    QDomDocument document;
    if (!ui::manager::readConfigDocument(path, document)) {
        // A file that is there but empty or damaged costs the user no more
        // than the changes since the last good one. A missing file is never
        // replaced by its backup: it may have been removed on purpose.
        const QString backup = backupPathOf(path);
        if (!isThere(path) || !isThere(backup) || !ui::manager::readConfigDocument(backup, document))
            return false;
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Settings file %s is empty or damaged; its backup %s was read instead",
                                  ui::manager::configFileName(path).toUtf8().constData(),
                                  ui::manager::configFileName(backup).toUtf8().constData());
    }
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("page"));
    for (int i = 0; i < elements.size(); ++i) {
        UserPage page;
        page.fromXml(elements.at(i).toElement());
        pages[page.belongto()] = page;
    }
    return true;
}

QByteArray userPagesToXml(const std::map<int, UserPage> &pages)
{
    QDomDocument document;
    ui::manager::PathManager::addXmlDeclaration(document);
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    for (const auto &entry : pages)
        entry.second.toXml(document, root);
    return document.toByteArray(1);
}

QString backupPathOf(const QString &path)
{
    return path + QLatin1String(".bak");
}

bool writeUserPages(const QString &path, const std::map<int, UserPage> &pages,
                    client2::kxlib::FileWriteError *error)
{
    const QByteArray bytes = userPagesToXml(pages);
    // "users/" under the root exists only once someone has logged in, and
    // the login dialog saves before that.
    if (!client2::kxlib::isRamPath(path))
        QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray previous;
    if (previousContent(path, previous) && previous != bytes && worthKeeping(path, previous)) {
        // Without a backup the save still goes on: the file itself is never
        // left half written.
        client2::kxlib::FileWriteError backupError;
        if (!ui::manager::writeConfigFile(backupPathOf(path), previous, ui::manager::FileAccess::Shared,
                                          &backupError))
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      backupError.inPlace
                                          ? "Settings file %s: the backup of the previous content "
                                            "written, but not confirmed on the disk"
                                          : "Settings file %s: no backup of the previous "
                                            "content could be kept",
                                      ui::manager::configFileName(path).toUtf8().constData());
    }
    client2::kxlib::FileWriteError failure;
    if (!ui::manager::writeConfigFile(path, bytes, ui::manager::FileAccess::Shared, &failure)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_ERROR,
                                  failure.inPlace
                                      ? "Settings file %s written, but not confirmed on the disk"
                                      : "Settings file %s not saved; the previous content stays in place",
                                  ui::manager::configFileName(path).toUtf8().constData());
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

} // namespace manager
} // namespace canvas
