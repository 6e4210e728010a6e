/*
 * Turns one root directory and the current user context into the paths of the program's files, and
 * reads, writes and parses those files. The root is settled in the constructor and can be moved by
 * setRoot; most path methods join a fixed relative name to it, while the user-dependent ones ask
 * the UserContext on each call and so follow a change of user. Paths may carry the in-memory
 * marker, which loadXml recognises and the plain readFile does not look for. Savers registered
 * here are run together by saveAll.
 */
#include "ui/manager/PathManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include "kxlib/GbkCodec.h"
#include "kxlib/KxLogger.h"
#include "kxlib/RamFiles.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/ISave.h"
#include "ui/manager/Manager.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/UserContext.h"

namespace ui {
namespace manager {

namespace {

// Stops at one character, so "/" itself survives while "/data//" becomes "/data".
QString withoutTrailingSlash(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

// True when path lies strictly inside root, also after following links.
bool isInside(const QString &path, const QString &root)
{
    if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(root))
        return false;
    // The added slash makes the prefix end at a directory boundary: with root "/data", "/data/x"
    // passes but "/data2/x" and "/data" itself do not.
    const QString base = withoutTrailingSlash(QDir::cleanPath(root)) + QLatin1Char('/');
    if (!QDir::cleanPath(path).startsWith(base))
        return false;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for something that does not exist, such as a directory not made
    // yet, so the textual check above decides alone.
    if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
        return true;
    return canonicalPath.startsWith(withoutTrailingSlash(canonicalRoot) + QLatin1Char('/'));
}

} // namespace

PathManager &PathManager::getInstance()
{
    // Built on the first call, which needs the QCoreApplication to exist already, as both
    // arguments come from it.
    static PathManager instance(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    return instance;
}

PathManager::PathManager(const QStringList &arguments, const QString &appDir)
    : m_appDir(appDir)
    , m_root(appDir)
    , m_mainWidget(nullptr)
    , m_rootFromCommandLine(false)
    , m_userContext(nullptr)
    , m_imageDirCounter(0)
    , m_imageNameCounter(0)
{
    // Element 0 is the program's name, so fewer than two elements means no directory was given. An
    // argument that names no existing directory leaves m_root equal to appDir and the command-line
    // flag false.
    if (arguments.size() < 2) {
        setRoot(m_root);
    } else if (QDir(arguments.at(1)).exists()) {
        m_rootFromCommandLine = true;
        setRoot(arguments.at(1));
    }
}

PathManager::~PathManager() = default;

void PathManager::setRoot(const QString &path)
{
    // An empty path is passed on as it is, because QDir would turn it into the working directory.
    m_root = Manager::normalizeDir(path.isEmpty() ? path : QDir(path).absolutePath());
}

QString PathManager::rootPath() const
{
    return m_root.isEmpty() ? m_appDir : m_root;
}

UserContext *PathManager::userContext() const
{
    // Without a context set, this goes through Manager::instance(), which creates and initialises
    // the Manager if nothing has done so before.
    return m_userContext ? m_userContext : Manager::instance()->userContext();
}

QString PathManager::underRoot(const char *relative) const
{
    // The root may or may not end in a slash: "/opt/app/" and "/opt/app" both give
    // "/opt/app/conf/a.xml" for "conf/a.xml".
    return withoutTrailingSlash(rootPath()) + QLatin1Char('/') + QLatin1String(relative);
}

QString PathManager::userDiskDir() const
{
    return userContext()->getUserPath();
}

QString PathManager::imagePath() const
{
    return underRoot("schemas/img/");
}

QString PathManager::colorSchemePath() const
{
    return underRoot("schemas/color.xml");
}

QString PathManager::fontSchemePath() const
{
    return underRoot("schemas/font.xml");
}

QString PathManager::indexDescPath() const
{
    if (m_rootFromCommandLine)
        return underRoot("conf/index_desc_qt.xml");
    return client2::kxlib::toRamPath(userContext()->getUserRamPath() + QLatin1String("index_desc_qt.xml"));
}

QString PathManager::browseDescPath() const
{
    if (m_rootFromCommandLine)
        return underRoot("conf/browse_desc_qt.xml");
    return client2::kxlib::toRamPath(userContext()->getUserRamPath() + QLatin1String("browse_desc_qt.xml"));
}

QString PathManager::webBackgroundPath() const
{
    return underRoot("conf/ie_bk_white.html");
}

QString PathManager::userIndexPath() const
{
    // A login still on trial has no say over the pages and sectors yet.
    return withoutTrailingSlash(userContext()->getKeptUserPath()) + QLatin1String("/index_user.xml");
}

QString PathManager::loginUserIndexPath() const
{
    return withoutTrailingSlash(userContext()->getUserPath()) + QLatin1String("/index_user.xml");
}

QString PathManager::loginListPath() const
{
    return underRoot("users/login.xml");
}

QString PathManager::newImagePath(int advance)
{
    const QString dir = userDiskDir() + QLatin1String("image/");
    if (m_imageDirCounter == 0) {
        // The directory is named after the account; it is cleared only when
        // it lies inside the data directory, so a clear never leaves it.
        if (isInside(dir, rootPath())) {
            utils::removeFilesRecursively(dir);
            // Makes the directory again, with missing parents, so that a screenshot can be written
            // there even on the user's first run.
            QDir().mkpath(dir);
        } else {
            client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                                      "Screenshot directory outside the data directory: "
                                                      "not cleared");
        }
    }
    // Kept apart from the name counter, so direct calls of imageFileName do not end the clearing.
    // Advances of 1, 1 and 0 give image numbers 1, 2 and 2, and only the first call clears.
    m_imageDirCounter += advance;
    return dir + imageFileName(advance);
}

QString PathManager::imageFileName(int advance)
{
    m_imageNameCounter += advance;
    // The hash is taken over the GBK bytes of the account name; another encoding would change the
    // file names of accounts with non-ASCII characters.
    const std::string digest = utils::sha1HexString(utils::toGbkString(userContext()->getUserName()));
    return QStringLiteral("%1image_%2.png").arg(QString::fromLatin1(digest.c_str())).arg(m_imageNameCounter);
}

bool PathManager::readFile(const QString &path, QByteArray &bytes)
{
    // When the file cannot be opened, bytes keeps what it held; an empty file gives true with
    // empty bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    file.close();
    return true;
}

bool PathManager::writeFile(const QString &path, const QByteArray &bytes)
{
    client2::kxlib::FileWriteError error;
    if (client2::kxlib::writeWholeFile(path, bytes, &error))
        return true;
    // False covers two outcomes: with inPlace set the file already has the new content and only
    // its arrival on the disk is unconfirmed, otherwise the old content stands.
    if (error.inPlace)
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_WARN, "File %s written, but not confirmed on the disk: %s",
            QFile::encodeName(path).constData(), error.detail.toUtf8().constData());
    else
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_WARN, "File %s not written, the previous content kept: %s",
            QFile::encodeName(path).constData(), error.detail.toUtf8().constData());
    return false;
}

bool PathManager::parseXmlBytes(const QByteArray &bytes, QDomDocument &document)
{
    return document.setContent(bytes);
}

bool PathManager::parseXmlText(const QString &text, QDomDocument &document)
{
    return document.setContent(text);
}

bool PathManager::loadXml(const QString &path, QDomDocument &document)
{
    QByteArray bytes;
    // The marker has to be tested first, since a marked path is no disk path. A disk file that
    // does not open returns before parsing and leaves document untouched.
    if (client2::kxlib::isRamPath(path)) {
        client2::kxlib::ramReadFile(path, bytes);
        return parseXmlBytes(bytes, document);
    }
    if (!readFile(path, bytes))
        return false;
    return parseXmlBytes(bytes, document);
}

void PathManager::addXmlDeclaration(QDomDocument &document)
{
    const QDomProcessingInstruction declaration = document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\""));
    // On an empty document firstChild is a null node and the declaration simply becomes the first
    // child. Existing declarations are not looked for, so call this once per document.
    document.insertBefore(declaration, document.firstChild());
}

void PathManager::registerSaver(canvas::manager::ISave *saver)
{
    // The set ignores a second registration of the same saver. It holds bare pointers and has no
    // removal, so a saver must outlive the last saveAll.
    m_savers.insert(saver);
}

SaveFailures PathManager::saveAll()
{
    SaveFailures failures;
    // One list is passed to all savers, and a failure in one does not keep the next from running.
    // The order follows pointer values, so no saver may rely on another having saved first.
    for (canvas::manager::ISave *saver : m_savers)
        saver->save(&failures);
    return failures;
}

} // namespace manager
} // namespace ui
