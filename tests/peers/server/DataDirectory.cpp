/*
 * Chooses the data directory from a named one or two fallbacks and returns it as an absolute path,
 * or empty with the reason.
 */
#include "peers/server/DataDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace kxpeer {

bool holdsRuntime(const QString &directory)
{
    // An empty name would make QDir look in the working directory.
    return !directory.isEmpty() && QFileInfo(QDir(directory).filePath("config/DataDef.xml")).isFile();
}

QString findDataDirectory(const QString &named, const QString &programDirectory, const QString &builtRuntime,
                          QString &problem)
{
    // A named directory need only exist; whether it holds a runtime is not checked here.
    if (!named.isEmpty()) {
        // A directory the user names is never silently swapped for another.
        if (!QFileInfo(named).isDir()) {
            problem = QStringLiteral("no such directory: %1").arg(named);
            return QString();
        }
        return QDir(named).absolutePath();
    }
    for (const QString &candidate : {programDirectory, builtRuntime}) {
        if (holdsRuntime(candidate))
            return QDir(candidate).absolutePath();
    }
    problem = QStringLiteral("no runtime (config/DataDef.xml) next to the program nor in %1; name the data "
                             "directory on the command line")
                  .arg(builtRuntime);
    return QString();
}

} // namespace kxpeer
