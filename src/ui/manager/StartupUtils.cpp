#include "ui/manager/StartupUtils.h"

#include <utility>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QUrl>

#include "kxlib/KxLogger.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/PathManager.h"

namespace utils {

using client2::kxlib::KxLogger;

namespace {

const QDir::Filters kEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// The bytes of the text up to its first zero character, in the system's
// code page.
QByteArray localBytes(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

// The lines of both listings for the pictures of dir and its folders.
void collectImageEnumLines(const QDir &directory, const QString &prefix, QString &enums, QString &table)
{
    QStringList names;
    const QFileInfoList entries
        = directory.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            collectImageEnumLines(QDir(entry.filePath()), prefix + entry.fileName() + QStringLiteral("__"),
                                  enums, table);
            continue;
        }
        QString name = entry.fileName();
        name.remove(QStringLiteral(".png"));
        name.remove(QStringLiteral(".ico"));
        name.remove(QStringLiteral(".psd"));
        names.append(name);
    }
    for (const QString &name : names)
        enums += QStringLiteral("enum%1%2,\r\n").arg(prefix, name);
    QString relative = prefix;
    relative.replace(QStringLiteral("__"), QStringLiteral("/"));
    for (const QString &name : names)
        table += QStringLiteral("tagImg(manager::ImageManager::enum%1%2,\"%3%4\"),\r\n")
                     .arg(prefix, name, relative, name);
}

// Replaces the file with bytes followed by the text, whole: a failure leaves
// the file as it was, or the new one in place but its folder not synced, and
// says which and why in the log.
bool writeWithText(const QString &path, QByteArray bytes, const QString &text)
{
    bytes += localBytes(text);
    client2::kxlib::FileWriteError error;
    if (client2::kxlib::writeWholeFile(path, bytes, &error))
        return true;
    if (error.inPlace)
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "File %s written, but not confirmed on the disk: %s",
                                  QFile::encodeName(path).constData(), error.detail.toUtf8().constData());
    else
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "File %s not written, the previous content kept: %s",
                                  QFile::encodeName(path).constData(), error.detail.toUtf8().constData());
    return false;
}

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
    const QString enumsPath = rootFilePath(QStringLiteral("img1.txt"));
    const QString tablePath = rootFilePath(QStringLiteral("img2.txt"));
    const QDir directory(dir);
    if (!directory.exists()) {
        if (prefix.isEmpty()) {
            QFile::remove(enumsPath);
            QFile::remove(tablePath);
        }
        return false;
    }
    QString enums;
    QString table;
    collectImageEnumLines(directory, prefix, enums, table);
    // Each listing is written once, whole: an empty prefix starts it afresh,
    // any other adds to what it holds.
    for (const auto &listing : {std::make_pair(enumsPath, enums), std::make_pair(tablePath, table)}) {
        if (listing.second.isEmpty()) {
            if (prefix.isEmpty())
                QFile::remove(listing.first);
            continue;
        }
        QByteArray held;
        if (!prefix.isEmpty() && !ui::manager::PathManager::readFile(listing.first, held))
            held.clear();
        writeWithText(listing.first, held, listing.second);
    }
    return true;
}

bool appendTextToFile(const QString &path, const QString &text)
{
    QByteArray held;
    if (QFileInfo::exists(path) && !ui::manager::PathManager::readFile(path, held)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "File %s cannot be read, nothing added to it",
                                  QFile::encodeName(path).constData());
        return false;
    }
    return writeWithText(path, held, text);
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
