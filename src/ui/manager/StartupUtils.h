#pragma once

#include <QString>

class QUrl;

// Start-up and file helpers of the GUI program.
namespace utils {

// Qt 5 finds its image-format plug-ins itself; only logs that.
void loadImageFormatPlugins();
// The system code page as Qt's codec for the locale.
void setupSystemCodecs();
// Writes "img1.txt" and "img2.txt" in the root: the skin's images as
// enumerators and as catalogue entries. An empty prefix starts both files
// afresh. False only when dir does not exist.
bool generateImageEnumFiles(const QString &dir, const QString &prefix);
// Appends the text (up to its first zero character) to the file. The file
// is replaced whole: false, the file as it was and the reason in the log,
// when that fails.
bool appendTextToFile(const QString &path, const QString &text);
// The root of the path manager + "/" + name.
QString rootFilePath(const QString &name);
// Deletes every file of the tree; directories stay. Links are removed, never
// followed.
void removeFilesRecursively(const QString &dir);
// Opens an http or https URL in the desktop's browser; any other scheme is
// refused and logged.
bool openUrlExternally(const QUrl &url);
bool isExternallyOpenable(const QUrl &url);

} // namespace utils
