#pragma once

#include <set>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ui/manager/SaveFailures.h"

class QDomDocument;
class QWidget;

namespace canvas {
namespace manager {
class ISave;
}
} // namespace canvas

namespace ui {
namespace manager {

class UserContext;

// Where the skin, description and user files live, and the small file and
// XML operations of their readers and writers. A path that lives in the
// in-memory file system carries its marker (kxlib/RamFiles.h); every other
// path is an absolute disk path under the root. GUI thread only.
class PathManager
{
public:
    static PathManager &getInstance();

    // arguments: the command line; appDir: the program's directory. The
    // root is the first argument when it names an existing directory, else
    // appDir, as for the Manager's data directory.
    PathManager(const QStringList &arguments, const QString &appDir);
    ~PathManager();
    PathManager(const PathManager &) = delete;
    PathManager &operator=(const PathManager &) = delete;

    // Cleaned, "/" separators, one trailing "/".
    void setRoot(const QString &path);
    QString rootPath() const;
    bool rootFromCommandLine() const { return m_rootFromCommandLine; }

    // The user context for the user-dependent paths; the Manager's unless
    // one is set.
    void setUserContext(UserContext *userContext) { m_userContext = userContext; }

    QString imagePath() const;
    QString colorSchemePath() const;
    QString fontSchemePath() const;
    // On disk under the root when the root came from the command line, else
    // in the user's in-memory directory (a marked path).
    QString indexDescPath() const;
    QString browseDescPath() const;
    QString webBackgroundPath() const;
    // The page settings of the user whose login worked last (a user on trial
    // is not yet that user).
    QString userIndexPath() const;
    // The page settings of the user whose login runs: the one on trial, or
    // else the one kept.
    QString loginUserIndexPath() const;
    QString loginListPath() const;
    // The user's screenshot directory + imageFileName(advance). The first
    // call of a process (and every one while no screenshot was taken) clears
    // the files of that directory, which always lies inside the root.
    QString newImagePath(int advance);
    // "<SHA-1 of the account>image_<n>.png" after adding advance to n.
    QString imageFileName(int advance);

    static bool readFile(const QString &path, QByteArray &bytes);
    static bool writeFile(const QString &path, const QByteArray &bytes);
    static bool parseXmlBytes(const QByteArray &bytes, QDomDocument &document);
    static bool parseXmlText(const QString &text, QDomDocument &document);
    // A marked path is read from the in-memory file system, any other from
    // disk; neither ever reaches the other.
    static bool loadXml(const QString &path, QDomDocument &document);
    // Puts <?xml version="1.0" encoding="utf-8"?> before the first node.
    static void addXmlDeclaration(QDomDocument &document);

    void registerSaver(canvas::manager::ISave *saver);
    // Every saver once; what could not be written, with why.
    SaveFailures saveAll();
    void setMainWidget(QWidget *widget) { m_mainWidget = widget; }
    QWidget *mainWidget() const { return m_mainWidget; }

private:
    UserContext *userContext() const;
    // root + "/" + relative, with one separator.
    QString underRoot(const char *relative) const;
    QString userDiskDir() const;

    QString m_appDir;
    QString m_root;
    std::set<canvas::manager::ISave *> m_savers;
    QWidget *m_mainWidget;
    bool m_rootFromCommandLine;
    UserContext *m_userContext;
    int m_imageDirCounter;
    int m_imageNameCounter;
};

} // namespace manager
} // namespace ui
