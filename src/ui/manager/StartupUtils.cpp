#include "ui/manager/StartupUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QUrl>

#include "kxlib/KxLogger.h"
#include "ui/manager/PathManager.h"

namespace utils {

using client2::kxlib::KxLogger;

namespace {

const QDir::Filters kEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

} // namespace

void loadImageFormatPlugins()
{
    KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "Image formats come from Qt's own plug-ins");
}

void setupSystemCodecs()
{
    if (QTextCodec *codec = QTextCodec::codecForName("System"))
        QTextCodec::setCodecForLocale(codec);
}

bool generateImageEnumFiles(const QString &dir, const QString &prefix)
{
    if (prefix.isEmpty()) {
        QFile::remove(rootFilePath(QStringLiteral("img1.txt")));
        QFile::remove(rootFilePath(QStringLiteral("img2.txt")));
    }
    const QDir directory(dir);
    if (!directory.exists())
        return false;

    QStringList names;
    const QFileInfoList entries
        = directory.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            generateImageEnumFiles(entry.filePath(), prefix + entry.fileName() + QStringLiteral("__"));
            continue;
        }
        QString name = entry.fileName();
        name.remove(QStringLiteral(".png"));
        name.remove(QStringLiteral(".ico"));
        name.remove(QStringLiteral(".psd"));
        names.append(name);
    }
    for (const QString &name : names)
        appendTextToFile(rootFilePath(QStringLiteral("img1.txt")),
                         QStringLiteral("enum%1%2,\r\n").arg(prefix, name));
    QString relative = prefix;
    relative.replace(QStringLiteral("__"), QStringLiteral("/"));
    for (const QString &name : names) {
        appendTextToFile(rootFilePath(QStringLiteral("img2.txt")),
                         QStringLiteral("tagImg(manager::ImageManager::enum%1%2,\"%3%4\"),\r\n")
                             .arg(prefix, name, relative, name));
    }
    return true;
}

void appendTextToFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray bytes = text.toLocal8Bit();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    file.write(bytes);
    file.close();
}

QString rootFilePath(const QString &name)
{
    QString root = ui::manager::PathManager::getInstance().rootPath();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/') + name;
}

void removeFilesRecursively(const QString &dir)
{
    const QDir directory(dir);
    if (!directory.exists())
        return;
    const QFileInfoList entries = directory.entryInfoList(kEntries, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink()) {
            // The link goes, never what it points to.
            if (!entry.isDir())
                QFile::remove(entry.filePath());
            continue;
        }
        if (entry.isDir())
            removeFilesRecursively(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
}

bool isExternallyOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool openUrlExternally(const QUrl &url)
{
    // URLs come from server replies and pages: a file:, smb: or script URL
    // would open local files or run programs.
    if (!isExternallyOpenable(url)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Refused to open a URL with scheme \"%s\"",
                                  url.scheme().left(32).toUtf8().constData());
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace utils
