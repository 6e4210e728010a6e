#include "update/UpdatePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "kxlib/GbkCodec.h"

namespace client2 {
namespace update {

const char kTempFolder[] = "update_temp";
const char kBackupFolder[] = "install_backup";

namespace {

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalRoot == QLatin1String("/")
        || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

bool isSafeListPath(const std::string &path)
{
    // Judged on the decoded text: a GBK trail byte may be 0x5C, which is no
    // backslash at all.
    if (path.find('\0') != std::string::npos)
        return false;
    const QString text = utils::fromGbkString(path);
    if (text.size() < 2 || !text.startsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('/'))
        || text.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = text.mid(1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return parts.front() != QLatin1String(kTempFolder) && parts.front() != QLatin1String(kBackupFolder);
}

QString localRelativePath(const std::string &path)
{
    return utils::fromGbkString(path.substr(1));
}

QString resolveInside(const QString &root, const QString &relative)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return QString();
    const QString target = QDir(root).filePath(relative);
    // Every existing step from the root to the file, the file included, must
    // resolve inside the root; a step that does not exist yet cannot be a link.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString step = root;
    for (const QString &part : parts) {
        step += QLatin1Char('/') + part;
        const QFileInfo info(step);
        if (!info.exists() && !info.isSymLink())
            break;
        const QString canonical = info.canonicalFilePath();
        // A dangling link has no canonical form; it leads nowhere we trust.
        if (canonical.isEmpty() || !isInside(canonicalRoot, canonical))
            return QString();
    }
    return target;
}

} // namespace update
} // namespace client2
